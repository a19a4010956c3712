// The server held under load for a while: wrk reads the demo company's lists
// on several connections while a writer saves the demo workers and posts
// receipts and expenses.
// Afterwards every acknowledged write is there, the ledger balances, no
// request was refused or failed, and the server's memory settled after the
// warm-up. CREWMARK_SOAK_SECONDS sets the length (30 s by default;
// scripts/soak SECONDS runs it longer).
//
// The receipts and expenses go to a second company on the same server and
// database, whose books grow while the lists wrk reads keep their size (the
// workers' saves edit in place and still change the read company's data, so
// its lists are rendered anew all along). The server's resident memory
// follows the size of the lists it is asked for: read while the postings
// append to it, the ledger grows thirtyfold in 30 seconds and the buffers of
// every worker thread with it (measured: some 2.5 MB a minute, flat once the
// growing ledger is not read). Only with reads of a steady size does "settled
// after the warm-up" tell a leak from the data.

#include "server_process.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include "test_program.h"

namespace {

// Resident memory of a process in kB, from /proc.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The count wrk reports on the line that starts with the label, or 0.
qint64 wrkCount(const QString &report, const QString &label)
{
    const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s*([0-9.]+)"));
    const auto match = line.match(report);
    return match.hasMatch() ? qint64(match.captured(1).toDouble()) : 0;
}

} // namespace

class ServerSoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsReadsAndWritesWithoutLosingAny();

private:
    QString m_wrk;
};

void ServerSoakTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (m_wrk.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("wrk is not installed (scripts/install-deps installs it)");
        QSKIP("wrk is not installed");
    }
}

void ServerSoakTest::holdsReadsAndWritesWithoutLosingAny()
{
    const int seconds = qMax(10, qEnvironmentVariableIntValue("CREWMARK_SOAK_SECONDS") ? qEnvironmentVariableIntValue("CREWMARK_SOAK_SECONDS") : 30);
    ServerProcess server({QStringLiteral("--demo")});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const QString dataId = QStringLiteral("cmdemo_");
    const QString token = server.tokenFor(dataId);
    QVERIFY(!token.isEmpty());
    const QJsonArray clients = server.get(QStringLiteral("api/clients?dataid=") + dataId).array();
    QVERIFY(!clients.isEmpty());

    // The company whose books the postings fill, with the client its receipts name.
    const Registration books = server.registerCompany(QStringLiteral("Soak Books"));
    QVERIFY2(books.ok(), books.reply.body.constData());
    const QString clientName = QStringLiteral("Soak Client");
    QCOMPARE(server.postJson(QStringLiteral("api/clients"), QJsonObject{{"company_name", clientName}}, books.dataId).status, 200);

    // The reads: every list a signed-in user's screens load, in turn.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("reads.lua")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral(
        "local paths = {'/api/labours', '/api/clients', '/api/deployments', '/api/invoices', '/api/timesheets',\n"
        "  '/api/dashboard/summary', '/api/accounting/summary', '/api/accounting/ledgers', '/api/crm/quotations'}\n"
        "local n = 0\n"
        "request = function()\n"
        "  n = n + 1\n"
        "  return wrk.format('GET', paths[(n % #paths) + 1] .. '?dataid=%1', {['Authorization'] = 'Bearer %2'})\n"
        "end\n").arg(dataId, token).toUtf8());
    script.close();
    QProcess wrk;
    wrk.start(m_wrk, {QStringLiteral("-t2"), QStringLiteral("-c16"), QStringLiteral("-d%1s").arg(seconds),
                      QStringLiteral("--timeout"), QStringLiteral("10s"), QStringLiteral("-s"), script.fileName(),
                      server.baseUrl()});
    QVERIFY(wrk.waitForStarted(30000));

    // The writes, on four chains until wrk is done. Most are saves of the
    // chain's own demo worker (an edit: the data keeps its size); every fifth
    // is a receipt or an expense of the second company, which add to its books.
    QJsonArray demoWorkers = server.get(QStringLiteral("api/labours?dataid=") + dataId).array();
    QVERIFY(demoWorkers.size() >= 4);
    QNetworkAccessManager manager;
    QHash<qint64, QString> lastSaved; // worker id → the name its last acknowledged save gave
    QSet<QString> receipts, vouchers;
    int inFlight = 0, sent = 0, failed = 0;
    bool stopping = false;
    QStringList failures;
    std::function<void(int)> sendOne = [&](int chain) {
        const int n = ++sent;
        const int kind = n % 10 == 0 ? 1 : n % 10 == 5 ? 2 : 0;
        const qint64 workerId = demoWorkers.at(chain).toObject().value(QStringLiteral("id")).toInteger();
        const QString name = QStringLiteral("Soak %1").arg(n);
        const char *path = kind == 0 ? "api/labours" : kind == 1 ? "api/accounting/receipts" : "api/accounting/expenses";
        QNetworkRequest request(server.url(QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("x-dataid", (kind == 0 ? dataId : books.dataId).toUtf8());
        request.setRawHeader("Authorization", "Bearer " + (kind == 0 ? token : books.token).toUtf8());
        const QJsonObject body = kind == 0 ? QJsonObject{{"id", workerId}, {"first_name", name}}
                               : kind == 1 ? QJsonObject{{"client_name", clientName}, {"amount", 12.5}, {"reference_no", QString::number(n)}}
                                           : QJsonObject{{"category", "Catering"}, {"description", QStringLiteral("Soak %1").arg(n)}, {"amount", 7.25}};
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply, kind, chain, workerId, name, path] {
            --inFlight;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            if (status != 200) {
                ++failed;
                if (failures.size() < 5)
                    failures << QStringLiteral("%1 → %2 %3").arg(QString::fromLatin1(path)).arg(status).arg(reply->errorString());
            } else if (kind == 0) {
                lastSaved[workerId] = name;
            } else if (kind == 1) {
                receipts << answer.value(QStringLiteral("receipt_no")).toString();
            } else {
                vouchers << answer.value(QStringLiteral("voucher_no")).toString();
            }
            if (!stopping)
                sendOne(chain);
        });
    };
    for (int chain = 0; chain < 4; ++chain)
        sendOne(chain);

    // Resident memory twice a second. After the warm-up (the first third) it
    // is the median of the next sixth; at the end, the median of the last
    // sixth: one sample may catch a reply's buffers in flight.
    QList<qint64> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &manager, [&] { samples << residentKb(server.pid()); });
    sampler.start(500);
    QTRY_VERIFY_WITH_TIMEOUT(wrk.state() == QProcess::NotRunning, (seconds + 60) * 1000);
    sampler.stop();
    const auto median = [](QList<qint64> values) {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? qint64(-1) : values.at(values.size() / 2);
    };
    const qsizetype sixth = samples.size() / 6;
    const qint64 warm = median(samples.mid(2 * sixth, sixth));
    const qint64 end = median(samples.mid(samples.size() - sixth));
    QStringList trace;
    for (qsizetype i = 0; i < samples.size(); i += qMax<qsizetype>(1, samples.size() / 10))
        trace << QString::number(samples.at(i) / 1024);
    stopping = true;
    QTRY_COMPARE_WITH_TIMEOUT(inFlight, 0, 60000);

    const QString report = QString::fromLocal8Bit(wrk.readAllStandardOutput());
    QCOMPARE(wrk.exitCode(), 0);
    const QRegularExpression total(QStringLiteral("(\\d+) requests in"));
    const qint64 reads = total.match(report).captured(1).toLongLong();
    qInfo("soak of %d s: %lld reads, %d writes (%d failed), memory %lld kB after warm-up, %lld kB at the end",
          seconds, reads, sent, failed, warm, end);
    qInfo("resident memory (MB) every tenth of the run: %s", qPrintable(trace.join(QLatin1Char(' '))));
    QVERIFY2(reads > 0, qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("Non-2xx")), qPrintable(report));
    QCOMPARE(wrkCount(report, QStringLiteral("timeout")), 0);
    QVERIFY2(failed == 0, qPrintable(failures.join(QStringLiteral("; "))));
    QVERIFY(warm > 0 && end > 0);
    QVERIFY2(end <= warm + warm / 10, qPrintable(QStringLiteral("%1 kB after warm-up, %2 kB at the end").arg(warm).arg(end)));

    // Every acknowledged write is there: each worker as its last save left it,
    // every receipt and expense once.
    QHash<qint64, QString> storedNames;
    for (const QJsonValue &row : server.get(QStringLiteral("api/labours?dataid=") + dataId).array())
        storedNames[row.toObject().value(QStringLiteral("id")).toInteger()] = row.toObject().value(QStringLiteral("first_name")).toString();
    QSet<QString> storedReceipts, storedVouchers;
    for (const QJsonValue &row : server.get(QStringLiteral("api/accounting/receipts?dataid=") + books.dataId).array())
        storedReceipts << row.toObject().value(QStringLiteral("receipt_no")).toString();
    for (const QJsonValue &row : server.get(QStringLiteral("api/accounting/expenses?dataid=") + books.dataId).array())
        storedVouchers << row.toObject().value(QStringLiteral("voucher_no")).toString();
    QCOMPARE(lastSaved.size(), 4);
    QVERIFY(receipts.size() > 0 && vouchers.size() > 0);
    for (auto it = lastSaved.cbegin(); it != lastSaved.cend(); ++it)
        QCOMPARE(storedNames.value(it.key()), it.value());
    QVERIFY(storedReceipts.contains(receipts));
    QVERIFY(storedVouchers.contains(vouchers));

    // The ledger balances, and holds both lines of every posting.
    double debits = 0, credits = 0;
    const QJsonArray ledger = server.get(QStringLiteral("api/accounting/ledgers?dataid=") + books.dataId).array();
    QCOMPARE(ledger.size(), 2 * (receipts.size() + vouchers.size()));
    for (const QJsonValue &line : ledger) {
        debits += line.toObject().value(QStringLiteral("debit")).toDouble();
        credits += line.toObject().value(QStringLiteral("credit")).toDouble();
    }
    QVERIFY2(std::fabs(debits - credits) < 0.001, qPrintable(QStringLiteral("debits %1, credits %2").arg(debits).arg(credits)));
}

CREWMARK_TEST_GUILESS_MAIN(ServerSoakTest)
#include "tst_server_soak.moc"
