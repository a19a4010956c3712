// Who a request's caller is behind a load balancer: the ranges given, and the
// caller named by X-Forwarded-For only when a trusted proxy sent it.

#include "http/trusted_proxies.h"

#include <QtTest>
#include "test_program.h"

class TrustedProxiesTest : public QObject {
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void caller_data();
    void caller();
};

void TrustedProxiesTest::ranges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("inside");  // empty: nothing to check
    QTest::addColumn<QString>("outside");
    QTest::newRow("one IPv4 address") << "10.0.0.5" << true << "10.0.0.5" << "10.0.0.6";
    QTest::newRow("IPv4 /8") << "10.0.0.0/8" << true << "10.255.1.2" << "11.0.0.1";
    QTest::newRow("IPv4 /20") << "172.16.16.0/20" << true << "172.16.31.255" << "172.16.32.0";
    QTest::newRow("IPv4 /0") << "0.0.0.0/0" << true << "203.0.113.9" << "::1";
    QTest::newRow("IPv4 mapped into IPv6 is IPv4") << "192.168.1.0/24" << true << "::ffff:192.168.1.7" << "::ffff:192.168.2.7";
    QTest::newRow("IPv6 /8") << "fd00::/8" << true << "fd12:3456::1" << "fe80::1";
    QTest::newRow("IPv6 loopback") << "::1" << true << "::1" << "127.0.0.1";
    QTest::newRow("prefix past 32 on IPv4") << "10.0.0.0/33" << false << "" << "";
    QTest::newRow("prefix past 128 on IPv6") << "fd00::/129" << false << "" << "";
    QTest::newRow("empty prefix") << "10.0.0.0/" << false << "" << "";
    QTest::newRow("prefix with a sign") << "10.0.0.0/+8" << false << "" << "";
    QTest::newRow("host name") << "lb.internal" << false << "" << "";
    QTest::newRow("empty") << "" << false << "" << "";
}

void TrustedProxiesTest::ranges()
{
    QFETCH(QString, range);
    QFETCH(bool, valid);
    QFETCH(QString, inside);
    QFETCH(QString, outside);
    http::TrustedProxies proxies;
    QCOMPARE(proxies.add(range.toStdString()), valid);
    QCOMPARE(proxies.empty(), !valid);
    if (!inside.isEmpty())
        QVERIFY(proxies.contains(inside.toStdString()));
    if (!outside.isEmpty())
        QVERIFY(!proxies.contains(outside.toStdString()));
}

void TrustedProxiesTest::caller_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QStringList>("forwardedFor"); // the header's values, in order
    QTest::addColumn<QString>("caller");
    // Trusted: 10.0.0.0/8 (the balancers) and fd00::/8.
    QTest::newRow("untrusted peer: the header is ignored") << "203.0.113.5" << QStringList{"198.51.100.1"} << "203.0.113.5";
    QTest::newRow("trusted peer without the header") << "10.0.0.2" << QStringList{} << "10.0.0.2";
    QTest::newRow("trusted peer names the caller") << "10.0.0.2" << QStringList{"198.51.100.1"} << "198.51.100.1";
    QTest::newRow("an entry the caller wrote is passed over")
        << "10.0.0.2" << QStringList{"1.2.3.4, 198.51.100.1"} << "198.51.100.1";
    QTest::newRow("proxies in a row: the last untrusted entry")
        << "10.0.0.2" << QStringList{"1.2.3.4, 198.51.100.1, 10.0.0.9"} << "198.51.100.1";
    QTest::newRow("several header lines read as one list")
        << "10.0.0.2" << QStringList{"1.2.3.4", "198.51.100.1 , 10.0.0.9"} << "198.51.100.1";
    QTest::newRow("every entry a proxy: the first") << "10.0.0.2" << QStringList{"10.0.0.7, 10.0.0.9"} << "10.0.0.7";
    QTest::newRow("the caller's entry is not an address") << "10.0.0.2" << QStringList{"1.2.3.4, unknown"} << "10.0.0.2";
    QTest::newRow("IPv6 in brackets with a port") << "fd00::2" << QStringList{"[2001:db8::7]:443"} << "2001:db8::7";
    QTest::newRow("IPv4 with a port") << "10.0.0.2" << QStringList{"198.51.100.1:5120"} << "198.51.100.1";
    QTest::newRow("IPv4 mapped into IPv6 written as IPv4") << "10.0.0.2" << QStringList{"::ffff:198.51.100.1"} << "198.51.100.1";
}

void TrustedProxiesTest::caller()
{
    QFETCH(QString, peer);
    QFETCH(QStringList, forwardedFor);
    QFETCH(QString, caller);
    http::TrustedProxies proxies;
    QVERIFY(proxies.add("10.0.0.0/8"));
    QVERIFY(proxies.add("fd00::/8"));
    std::vector<std::string> texts;
    for (const QString &value : forwardedFor)
        texts.push_back(value.toStdString());
    const std::vector<std::string_view> values(texts.begin(), texts.end());
    QCOMPARE(QString::fromStdString(proxies.caller(peer.toStdString(), values)), caller);
}

CREWMARK_TEST_GUILESS_MAIN(TrustedProxiesTest)
#include "tst_trusted_proxies.moc"
