// Pure rules of the deployments, timesheets, invoices and payroll screens.

#include "screens/operations/hours_entry.h"
#include "screens/operations/invoice_figures.h"
#include "screens/operations/mobilisation_form.h"
#include "screens/operations/payroll_rows.h"
#include "screens/operations/timesheet_totals.h"
#include "screens/operations/wps_sif_file.h"
#include "ui/amount.h"

#include <QJsonDocument>
#include <QTest>
#include "test_program.h"

// The rules are tested as plain functions and small structs, without a server or a widget. Qt Test
// runs a slot once per row of the slot with the same name plus _data, and QFETCH reads the row's
// columns by name and type, so a column renamed in one place must be renamed in the other. The
// class holds no fields, so no slot depends on what another one did.
class TestOperationsLogic : public QObject {
    Q_OBJECT
private slots:
    void proposedRates_data();
    void proposedRates();
    void requestBody_data();
    void requestBody();
    void ratesRefused_data();
    void ratesRefused();
    void benchIsExactlyAvailable();

    void timesheetTotals();
    void invoiceFigures_data();
    void invoiceFigures();
    void vatRateText_data();
    void vatRateText();

    void payrollRows_data();
    void payrollRows();

    void hoursEntryProblems_data();
    void hoursEntryProblems();
    void hoursRequestBody();
    void wpsFileForASmallPayroll();
};

void TestOperationsLogic::proposedRates_data()
{
    QTest::addColumn<double>("billingRate");
    QTest::addColumn<QString>("hourly");
    QTest::addColumn<QString>("overtime");
    QTest::newRow("3.5") << 3.5 << "3.50" << "4.38";
    // 2.5 × 1.25 is exactly 3.125, also in binary, so this row tells rounding half up (3.13) from
    // rounding half to even (3.12).
    QTest::newRow("2.5: the exact half rounds up") << 2.5 << "2.50" << "3.13";
    QTest::newRow("4") << 4.0 << "4.00" << "5.00";
    // In decimal 3.3 × 1.25 is 4.125 and the half goes up. The double nearest to 3.3 lies slightly
    // below it, so rounding its exact binary product would give 4.12 instead.
    QTest::newRow("3.3: 4.125 worked out in decimal") << 3.3 << "3.30" << "4.13";
    QTest::newRow("0.3: 0.375") << 0.3 << "0.30" << "0.38";
    // The hourly text must be 1.01 although the double nearest to 1.005 lies just under the half.
    // Overtime is 1.005 × 1.25 = 1.25625, shown as 1.26.
    QTest::newRow("1.005") << 1.005 << "1.01" << "1.26";
    QTest::newRow("0") << 0.0 << "0.00" << "0.00";
    QTest::newRow("negative half away from zero") << -2.5 << "-2.50" << "-3.13";
    // 123456789.5 × 1.25 = 154320986.875, so the half goes up once more. The text carries no
    // thousands separators and no exponent, even at this size.
    QTest::newRow("large") << 123456789.5 << "123456789.50" << "154320986.88";
}

// Both functions return text, so the two decimals are part of what is checked. Overtime is the
// billing rate times 1.25: a rate of 4 gives 5.00.
void TestOperationsLogic::proposedRates()
{
    QFETCH(double, billingRate);
    QFETCH(QString, hourly);
    QFETCH(QString, overtime);
    QCOMPARE(MobilisationForm::proposedHourlyRate(billingRate), hourly);
    QCOMPARE(MobilisationForm::proposedOtRate(billingRate), overtime);
}

// The expected bodies are compared byte by byte, so a change in key order, number format or
// escaping fails these rows even where the JSON would mean the same.
void TestOperationsLogic::requestBody_data()
{
    QTest::addColumn<QString>("hourly");
    QTest::addColumn<QString>("overtime");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QByteArray>("json");

    // Typed rates become JSON numbers, so 3.50 is sent as 3.5. The notes lose the blanks in front
    // and the blank and tab behind, while the blanks inside them stay.
    QTest::newRow("proposed rates, notes trimmed")
        << "3.50" << "4.38" << "Night Shift" << "  PO 7781 / gate 2 \t"
        << QByteArray(R"({"labour_id":17,"client_id":4,"site_id":1,"start_date":"2026-06-01","agreed_hourly_rate":3.5,)"
                      R"("agreed_ot_rate":4.38,"shift_type":"Night Shift","notes":"PO 7781 / gate 2"})");
    // Blanks around a rate are dropped and the comma in 1,000 groups thousands. That rate is also
    // the highest one the range message in ratesRefused_data allows. Rates keep a decimal even
    // when whole, ids do not.
    QTest::newRow("whole numbers with .0; no shift gives Day Shift")
        << " 5 " << "1,000" << "" << "\"quoted\""
        << QByteArray(R"({"labour_id":17,"client_id":4,"site_id":1,"start_date":"2026-06-01","agreed_hourly_rate":5.0,)"
                      R"("agreed_ot_rate":1000.0,"shift_type":"Day Shift","notes":"\"quoted\""})");
}

void TestOperationsLogic::ratesRefused_data()
{
    QTest::addColumn<QString>("hourly");
    QTest::addColumn<QString>("overtime");
    QTest::addColumn<QString>("problem");

    // An empty rate is a problem of its own and does not count as 0, though 0 lies within the
    // permitted range.
    QTest::newRow("cleared OT rate") << "3.50" << "" << "Agreed OT Rate (SAR): enter a number.";
    QTest::newRow("letters") << "abc" << "4.38" << "Agreed Hourly Rate (SAR): \u201Cabc\u201D is not a number.";
    // A comma is accepted where it groups thousands, as in the 1,000 of requestBody_data. Here one
    // digit follows it, so the text is refused instead of being read as 4.5 or 45.
    QTest::newRow("decimal comma") << "3.50" << "4,5" << "Agreed OT Rate (SAR): \u201C4,5\u201D is not a number.";
    QTest::newRow("exponent") << "1e3" << "4.38" << "Agreed Hourly Rate (SAR): \u201C1e3\u201D is not a number.";
    // This text does parse, as 99999999, and is then stopped by the range check, which is why its
    // message differs from the "not a number" rows.
    QTest::newRow("beyond an hour's worth") << "99,999,999" << "4.38" << "Agreed Hourly Rate (SAR) must be from 0 to 1,000.";
}

void TestOperationsLogic::ratesRefused()
{
    QFETCH(QString, hourly);
    QFETCH(QString, overtime);
    QFETCH(QString, problem);
    // The currency code is needed because the messages quote the field labels, which contain it.
    // Worker and client stay at their defaults, and the rate's message must still be the one
    // returned.
    MobilisationForm form;
    form.currencyCode = QStringLiteral("SAR");
    form.hourlyRate = hourly;
    form.otRate = overtime;
    QCOMPARE(form.problem(), problem);
}

void TestOperationsLogic::requestBody()
{
    QFETCH(QString, hourly);
    QFETCH(QString, overtime);
    QFETCH(QString, shift);
    QFETCH(QString, notes);
    QFETCH(QByteArray, json);

    // The site is not set here, yet both expected bodies hold site_id 1, so that value comes from
    // the form itself. The start date is passed in, which keeps the body independent of the clock.
    MobilisationForm form;
    form.labourId = 17;
    form.clientId = 4;
    form.hourlyRate = hourly;
    form.otRate = overtime;
    form.shiftType = shift;
    form.notes = notes;
    QVERIFY(form.problem().isEmpty());
    const QByteArray body = form.requestBody(QDate(2026, 6, 1)).toJson();
    QCOMPARE(body, json);
    // The expected text is put together by hand from two raw strings. Parsing the body again shows
    // that the matched text is also a valid JSON object.
    QVERIFY(QJsonDocument::fromJson(body).isObject());
}

void TestOperationsLogic::benchIsExactlyAvailable()
{
    // The match is exact: the lower-case spelling and the one with a leading blank are not on the
    // bench. Ids are the position plus one, so the two "Available" entries at positions 0 and 4
    // give ids 1 and 5, in their original order.
    const QStringList statuses = {"Available", "available", "Deployed", " Available", "Available", "On Leave"};
    QList<Labour> workers;
    for (int i = 0; i < statuses.size(); ++i) {
        Labour l;
        l.id = i + 1;
        l.status = statuses.at(i);
        workers.append(l);
    }
    QList<int> ids;
    for (const Labour &l : MobilisationForm::bench(workers))
        ids.append(l.id);
    QCOMPARE(ids, (QList<int>{1, 5}));

    const Client placeholder = MobilisationForm::placeholderClient();
    QCOMPARE(placeholder.id, 1);
    QCOMPARE(placeholder.company_name, QStringLiteral("Default Client"));

    // The last name is left empty, so the label must not show a second blank between the first
    // name and the bracket.
    Labour l;
    l.first_name = "Ana";
    l.badge_no = "LB-7";
    l.trade_name = "Mason";
    QCOMPARE(MobilisationForm::workerLabel(l), QStringLiteral("Ana (LB-7 - Mason)"));
}

void TestOperationsLogic::timesheetTotals()
{
    Timesheet a;
    a.regular_hours = 8;
    a.overtime_hours = 2;
    a.hourly_billing_rate = 3.5;
    a.billing_amount = 99.99; // not hours × rate: the delivered amount counts
    Timesheet b;
    b.regular_hours = 7.5;
    b.overtime_hours = 0;
    b.billing_amount = 26.25;
    // Billing adds up the delivered amounts, 99.99 + 26.25 = 126.24, and hours add up to 8 + 7.5 =
    // 15.5. The currency is handed in when the text is made, so the sums themselves carry none.
    const TimesheetTotals t = TimesheetTotals::of({a, b});
    QCOMPARE(t.regularText(), QStringLiteral("15.5 hrs"));
    QCOMPARE(t.overtimeText(), QStringLiteral("2.0 hrs"));
    QCOMPARE(t.billingText("OMR"), QStringLiteral("126.24 OMR"));

    // An empty list must give zeros in the usual format, since the screen shows these figures for
    // a company without timesheets too.
    const TimesheetTotals none = TimesheetTotals::of({});
    QCOMPARE(none.regularText(), QStringLiteral("0.0 hrs"));
    QCOMPARE(none.billingText("AED"), QStringLiteral("0.00 AED"));
}

void TestOperationsLogic::invoiceFigures_data()
{
    QTest::addColumn<QList<double>>("grandTotals");
    QTest::addColumn<QList<double>>("balances");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("outstanding");
    QTest::addColumn<QString>("vat");
    QTest::newRow("none") << QList<double>{} << QList<double>{} << "0.00" << "0.00" << "0.00";
    // VAT is taken out of the gross total, not added to it: 1050 × 0.05 / 1.05 = 50.00.
    QTest::newRow("1000 and 50") << QList<double>{1000, 50} << QList<double>{1000, 0} << "1050.00" << "1000.00" << "50.00";
    // A negative balance is kept as it is and not cut off at zero, so -5.5 is shown as -5.50.
    QTest::newRow("credit lowers the balance") << QList<double>{105} << QList<double>{-5.5} << "105.00" << "-5.50" << "5.00";
    QTest::newRow("a small total") << QList<double>{0.21} << QList<double>{0} << "0.21" << "0.00" << "0.01";
}

void TestOperationsLogic::invoiceFigures()
{
    QFETCH(QList<double>, grandTotals);
    QFETCH(QList<double>, balances);
    QFETCH(QString, total);
    QFETCH(QString, outstanding);
    QFETCH(QString, vat);
    std::vector<Invoice> invoices;
    // One index walks both lists, so a data row needs as many balances as grand totals.
    for (int i = 0; i < grandTotals.size(); ++i) {
        Invoice inv;
        inv.grand_total = grandTotals.at(i);
        inv.balance_amount = balances.at(i);
        inv.vat_rate = 12.5; // the invoice's own rate does not enter the figure
        inv.vat_amount = 777;
        invoices.push_back(inv);
    }
    const InvoiceFigures f = InvoiceFigures::of(invoices);
    QCOMPARE(formatNumber(f.totalInvoiced), total);
    QCOMPARE(formatNumber(f.outstandingBalance), outstanding);
    QCOMPARE(formatNumber(f.vatOutputComponent()), vat);
}

void TestOperationsLogic::vatRateText_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5.0 << "5";
    // The half goes up, as with the rates; rounding half to even would give 12.
    QTest::newRow("12.5 rounds up") << 12.5 << "13";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("4.49") << 4.49 << "4";
}

void TestOperationsLogic::vatRateText()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(InvoiceFigures::vatRateText(rate), text);
}

void TestOperationsLogic::payrollRows_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("badges");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("lastMethodAndStatus");

    QTest::newRow("empty") << QByteArray("[]") << QStringList{} << 0.0 << "";
    // The row without a net salary stays in the list and adds 0, so the total is 120.5 + 99 =
    // 219.5. It is also the last row, which lets the test see the default payment method and
    // status.
    QTest::newRow("one without net salary counts 0")
        << QByteArray(R"([{"badge_no":"A","net_salary":120.5},{"badge_no":"B","net_salary":99},{"badge_no":"C"}])")
        << QStringList{"A", "B", "C"} << 219.5 << "WPS Bank Transfer/Disbursed";
    // A member that is null is treated like one that is absent. The row itself stays, with an
    // empty badge and a net salary of 0.
    QTest::newRow("null members take the missing values")
        << QByteArray(R"([{"badge_no":null,"net_salary":null,"payment_method":null,"status":null}])")
        << QStringList{""} << 0.0 << "WPS Bank Transfer/Disbursed";
    // The number, the text, the null and the nested list are skipped without ending the read. The
    // object inside the nested list is not picked up, so badge Z stays out and the total is 10 + 5
    // = 15.
    QTest::newRow("elements that are not objects are left out")
        << QByteArray(R"([1,{"badge_no":"A","net_salary":10,"status":"Paid"},"x",null,[{"badge_no":"Z"}],{"badge_no":"B","net_salary":5,"payment_method":"Cash"}])")
        << QStringList{"A", "B"} << 15.0 << "Cash/Disbursed";
    // A number or a boolean becomes its text, and a salary given as text counts if it reads as a
    // number: "12.25" adds 12.25, "n/a" adds 0.
    QTest::newRow("members of another kind")
        << QByteArray(R"([{"badge_no":1001,"net_salary":"12.25"},{"badge_no":true,"net_salary":"n/a","status":7}])")
        << QStringList{"1001", "true"} << 12.25 << "WPS Bank Transfer/7";
}

void TestOperationsLogic::payrollRows()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, badges);
    QFETCH(double, total);
    QFETCH(QString, lastMethodAndStatus);
    const std::vector<PayrollRow> rows = readPayrollRows(QJsonDocument::fromJson(json).array());
    QStringList shown;
    for (const PayrollRow &r : rows)
        shown.append(r.badge_no);
    QCOMPARE(shown, badges);
    QCOMPARE(totalNetSalary(rows), total);
    // Calling back() on an empty vector is undefined, so the "empty" row skips this comparison.
    if (!rows.empty())
        QCOMPARE(rows.back().payment_method + "/" + rows.back().status, lastMethodAndStatus);
}

void TestOperationsLogic::hoursEntryProblems_data()
{
    QTest::addColumn<QString>("regular");
    QTest::addColumn<QString>("overtime");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<int>("deployment");
    QTest::addColumn<QString>("problem"); // start of the reason; empty: sendable
    QTest::newRow("the dialog's own") << "8.0" << "2.0" << 0 << 7 << "";
    QTest::newRow("a past day, blanks around") << " 7.5 " << "0" << -3 << 7 << "";
    // The limits are inclusive: 20 + 4 is exactly 24 hours and can be sent.
    QTest::newRow("a full day") << "20" << "4" << 0 << 7 << "";
    QTest::newRow("letters") << "abc" << "2" << 0 << 7 << "Regular Hours";
    QTest::newRow("negative") << "-3" << "2" << 0 << 7 << "Regular Hours";
    QTest::newRow("empty") << "" << "2" << 0 << 7 << "Regular Hours";
    QTest::newRow("two points") << "8..0" << "2" << 0 << 7 << "Regular Hours";
    QTest::newRow("more than a day") << "25" << "0" << 0 << 7 << "Regular Hours";
    QTest::newRow("overtime as text") << "8" << "two" << 0 << 7 << "Overtime Hours";
    // Each value is within 0 to 24 by itself; their sum of 24.5 is what gets refused, so this
    // check is separate from the two field checks.
    QTest::newRow("together more than a day") << "20" << "4.5" << 0 << 7 << "Regular and overtime";
    QTest::newRow("tomorrow") << "8" << "0" << 1 << 7 << "The work date";
    QTest::newRow("no deployment") << "8" << "0" << 0 << 0 << "Choose an active deployment";
}

void TestOperationsLogic::hoursEntryProblems()
{
    QFETCH(QString, regular);
    QFETCH(QString, overtime);
    QFETCH(int, daysAhead);
    QFETCH(int, deployment);
    QFETCH(QString, problem);
    // The day is fixed and passed to problem(), so "tomorrow" and "a past day" mean the same
    // whenever the test runs.
    const QDate today(2026, 12, 17);
    const HoursEntry entry{deployment, today.addDays(daysAhead), regular, overtime};
    const QString found = entry.problem(today);
    // Any text starts with an empty string, so the sendable rows need an exact comparison; with
    // startsWith alone they would pass whatever was reported.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.startsWith(problem), qPrintable(found));
}

void TestOperationsLogic::hoursRequestBody()
{
    const HoursEntry entry{12, QDate(2026, 12, 16), " 8 ", "1.5"};
    QCOMPARE(entry.requestBody().toJson(),
             QByteArray(R"({"deployment_id":12,"work_date":"2026-12-16","regular_hours":8.0,"overtime_hours":1.5})"));
}

void TestOperationsLogic::wpsFileForASmallPayroll()
{
    // The net salary is derived from basic wage plus overtime amount, so the expected file lines
    // can be worked out from the arguments: 299.2 + 28.05 = 327.250.
    const auto row = [](const char *badge, const char *name, const char *civil, const char *passport, const char *bank,
                        const char *account, double days, double ot, double basic, double otAmount) {
        PayrollRow r;
        r.badge_no = badge;
        r.labour_name = QString::fromUtf8(name);
        r.national_id = civil;
        r.passport_no = passport;
        r.bank_code = bank;
        r.bank_account = account;
        r.days_worked = days;
        r.overtime_hours = ot;
        r.basic_wage = basic;
        r.ot_amount = otAmount;
        r.net_salary = basic + otAmount;
        return r;
    };
    const std::vector<PayrollRow> rows = {
        row("LB-1001", "Hasib Morshed", "110098711", "A4412347", "BMUSOMRX", "OM810270000003100007919", 22, 12.5, 299.2, 28.05),
        // No civil ID: paid by passport; an IBAN typed in groups, a comma in the name.
        row("LB-1002", "Arjun, Thapa", "", "B4424694", "nbomomrx", "om02 0180 0000 0310 0015 838", 20, 0, 240, 0),
        row("LB-1003", "Ravi Kumar", "110296133", "C4437041", "", "OM123", 21, 3, 252, 11.813), // no bank code
        row("LB-1004", "Sam Roe", "", "", "BMUSOMRX", "OM999", 21, 0, 200, 0),                   // no ID
        row("LB-1005", "محمد البلوشي", "110493555", "", "BMUSOMRX", "OM750270000003100039595", 1, 0, 12.5, 0),
    };
    const WpsSifFile file = WpsSifFile::build(rows, QDate(2026, 12, 17));
    // A civil ID gives type C, and without one the passport gives type P. The comma is taken out
    // of "Arjun, Thapa" because commas separate the fields; the bank code is put in capitals and
    // the account loses its blanks. Money has three decimals, overtime hours two, and every line
    // ends in CR LF.
    const QByteArray expected =
        "2026,12,C,110098711,Hasib Morshed,BMUSOMRX,OM810270000003100007919,M,22,327.250,299.200,12.50,28.050,0.000,0.000,\r\n"
        "2026,12,P,B4424694,Arjun Thapa,NBOMOMRX,OM020180000003100015838,M,20,240.000,240.000,0.00,0.000,0.000,0.000,\r\n"
        "2026,12,C,110493555,\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xa7\xd9\x84\xd8\xa8\xd9\x84\xd9\x88\xd8\xb4\xd9\x8a,"
        "BMUSOMRX,OM750270000003100039595,M,1,12.500,12.500,0.00,0.000,0.000,0.000,\r\n";
    QCOMPARE(file.content, expected);
    QCOMPARE(file.written, 3);
    // Five rows went in and three were written. The other two are named in input order, one for
    // want of a bank code and one for want of any ID.
    QCOMPARE(file.missing, (QStringList{"Ravi Kumar (LB-1003)", "Sam Roe (LB-1004)"}));
    QCOMPARE(WpsSifFile::suggestedName(QDate(2026, 12, 17)), QStringLiteral("wps_salary_file_202612.sif"));
    QCOMPARE(WpsSifFile::build({}, QDate(2026, 12, 17)).content, QByteArray());
}

CREWMARK_TEST_GUILESS_MAIN(TestOperationsLogic)
#include "tst_operations_logic.moc"
