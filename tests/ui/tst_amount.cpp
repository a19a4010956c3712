/*
 * Checks how numbers are rounded and padded to text, and which currency code follows an amount.
 * number() runs once for each row that number_data() adds, while the currency test sets the global
 * code for its own checks and then puts the saved one back.
 */
#include "session/global.h"
#include "ui/amount.h"

#include <QTest>
#include <limits>
#include "test_program.h"

class TstAmount : public QObject {
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void amountUsesSessionCurrency();
};

void TstAmount::number_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pads decimals") << 1.7 << 2 << "1.70";
    QTest::newRow("whole number") << 15000.0 << 0 << "15000";
    QTest::newRow("no grouping") << 1234567.891 << 2 << "1234567.89";
    QTest::newRow("below half rounds down") << 2.4 << 0 << "2";
    QTest::newRow("half rounds away from zero") << 2.5 << 0 << "3";
    // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
    QTest::newRow("half of an even digit too") << 0.125 << 2 << "0.13";
    // The nearest double to 1.005 lies slightly below it, so rounding the stored value exactly
    // would give 1.00.
    QTest::newRow("decimal half not binary neighbour") << 1.005 << 2 << "1.01";
    QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3";
    QTest::newRow("carry through nines") << 9.995 << 2 << "10.00";
    QTest::newRow("carry into new digit") << 99.5 << 0 << "100";
    // The sign has to go once the digits round to zero, or this would read "-0.00".
    QTest::newRow("tiny negative is unsigned zero") << -0.001 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
    QTest::newRow("small positive") << 0.01 << 2 << "0.01";
    QTest::newRow("large") << 1e15 << 2 << "1000000000000000.00";
    QTest::newRow("tiny value") << 1e-7 << 3 << "0.000";
    QTest::newRow("three decimals") << 0.0005 << 3 << "0.001";
}

void TstAmount::number()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, decimals), expected);
}

void TstAmount::amountUsesSessionCurrency()
{
    const QString saved = global::currencyCode;
    global::currencyCode = QStringLiteral("AED");
    QCOMPARE(formatAmount(0.01), QStringLiteral("0.01 AED"));
    QCOMPARE(formatAmount(2.5, 0), QStringLiteral("3 AED"));
    global::currencyCode = saved;
    // A code passed in replaces the global one, so this line holds whatever currency was restored
    // above.
    QCOMPARE(formatAmount(3.5, 2, QStringLiteral("OMR")) + QStringLiteral("/h"), QStringLiteral("3.50 OMR/h"));
}

CREWMARK_TEST_GUILESS_MAIN(TstAmount)
#include "tst_amount.moc"
