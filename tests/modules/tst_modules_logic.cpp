// Pure rules of the dashboard, workforce, clients and visa radar screens.

#include "screens/workforce/dashboard_card_grid.h"
#include "screens/workforce/dashboard_figures.h"
#include "screens/workforce/clients_form.h"
#include "screens/workforce/labour_search_index.h"
#include "screens/workforce/labours_filter.h"
#include "screens/workforce/labours_form.h"
#include "models/labour.h"
#include "screens/workforce/labours_numbers.h"
#include "screens/workforce/visa_bands.h"
#include "theme/app_theme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include "test_program.h"

// Checks the value rules behind the screens as plain function calls and compares the results; the
// card grid is the only widget test. Qt Test runs the private slots as tests, and where a slot has
// a twin ending in _data, it calls that twin first and then runs the test once for each row the
// twin added. Data passes from twin to test only through named columns, so the name and type in
// QFETCH must match those in addColumn. The class has no fields, so tests share nothing through
// the object; the filter test does reuse one static worker list and one static index for all its
// rows.
class TestModulesLogic : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();

    void visaBands_data();
    void visaBands();

    void parseNumber_data();
    void parseNumber();
    void shortestDecimal_data();
    void shortestDecimal();

    void cardGrid_data();
    void cardGrid();

    void newBadge_data();
    void newBadge();
    void newBadgeSkipsTakenAndNeedsALoadedList();
    void labourFormForNew();
    void labourFormEditKeepsUnshownFields();
    void labourFormRatesAsShortestText_data();
    void labourFormRatesAsShortestText();
    void clientForm_data();
    void clientForm();

    void dashboardDefaults();
    void dashboardValuesAsReceived();
};

namespace {
// Sets just the fields that vary between the filter's test workers. The others, the id included,
// keep the defaults of Labour, so a row is identified by its position in the list and not by its
// id.
Labour worker(const QString &first, const QString &last, const QString &badge, const QString &trade,
              const QString &nationality, const QString &status)
{
    Labour l;
    l.first_name = first;
    l.last_name = last;
    l.badge_no = badge;
    l.trade_name = trade;
    l.nationality = nationality;
    l.status = status;
    return l;
}

// The rows that pass, by the rule for one worker and by the search index over
// the list; both must agree.
QList<int> passing(const QString &search, const QString &status)
{
    // Expected results in filter_data() are positions in this list, so inserting or reordering a
    // worker shifts them. Add new workers at the end, and check that their texts don't match
    // searches already listed.
    static const std::vector<Labour> workers = {
        worker("Ravi", "Kumar", "LB-1001", "Certified Electrician", "India", "Deployed"),
        worker("Aslam", "Khan", "LB-1002", "Steel Fixer", "Pakistan", "Available"),
        worker("John", "SINDH", "LB-1003", "Mason / Plasterer", "Nepal", "deployed"),
        worker("Tom", "Lee", "IND-7", "HVAC Technician", "Philippines", "On Leave"),
        worker("Sam", "Roe", "LB-1005", "Kind Helper", "Bangladesh", "Inactive"),
        worker("Ana", "", "LB-1006", "Finishing Carpenter", "Sri Lanka", "Available"),
        worker(QStringLiteral("\u0130pek"), QStringLiteral("Nul") + QChar(u'\0') + QStringLiteral("Byte"),
               QStringLiteral("LB-\u00C9T\u00C9"), "Welder", QStringLiteral("T\u00FCrkiye"), "Available"),
    };
    // Built once from the list above, so it must be declared after it. All filter rows query this
    // same index, so an answer must not depend on which searches came before.
    static const LabourSearchIndex index(workers);
    const LaboursFilter filter(search, status);
    QList<int> rows;
    for (int i = 0; i < int(workers.size()); ++i) {
        if (filter.accepts(workers[size_t(i)]))
            rows.append(i);
    }
    // The lists are compared in order. The loop above collects rows ascending, so matching() must
    // return them ascending too; the right rows in another order count as a disagreement.
    QList<int> indexed;
    for (size_t row : index.matching(filter, workers))
        indexed.append(int(row));
    if (indexed != rows)
        qWarning() << "index" << indexed << "rule" << rows;
    // -1 is never a position, so a disagreement fails each filter row, even one that expects an
    // empty list. The warning above prints both results, as the comparison in filter() would show
    // just the -1.
    return indexed == rows ? rows : QList<int>{-1};
}
} // namespace

void TestModulesLogic::filter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("all") << "" << "All" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("cleared status counts as All") << "" << "" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Each hit comes from a different text: row 0 by India, row 2 by the last name SINDH, row 3 by
    // the badge IND-7, row 4 by the trade Kind Helper.
    QTest::newRow("ind: nationality, name, badge, trade") << "ind" << "All" << QList<int>{0, 2, 3, 4};
    QTest::newRow("mixed-case search") << "InD" << "All" << QList<int>{0, 2, 3, 4};
    // Status is compared with case, unlike the search text: row 2 has "deployed" and stays out.
    QTest::newRow("Deployed hides lower-case deployed") << "" << "Deployed" << QList<int>{0};
    QTest::newRow("Available") << "" << "Available" << QList<int>{1, 5, 6};
    QTest::newRow("On Leave") << "" << "On Leave" << QList<int>{3};
    QTest::newRow("Inactive only under All") << "sam" << "All" << QList<int>{4};
    QTest::newRow("Inactive hidden by a status") << "sam" << "Available" << QList<int>{};
    // "ind" alone finds rows 0, 2, 3 and 4; of these just row 0 has the exact status Deployed.
    QTest::newRow("text and status both") << "ind" << "Deployed" << QList<int>{0};
    QTest::newRow("full name with its blank") << "ravi k" << "All" << QList<int>{0};
    // Row 5 has no last name. Joining the names with a blank regardless would give "Ana " and
    // wrongly match here.
    QTest::newRow("no trailing blank without last name") << "ana " << "All" << QList<int>{};
    QTest::newRow("search not trimmed") << " kumar" << "All" << QList<int>{0};
    // This is the row that shows the search is not trimmed: "india" without its blank would find
    // row 0.
    QTest::newRow("trailing blank kept") << "india " << "All" << QList<int>{};
    QTest::newRow("badge") << "lb-100" << "All" << QList<int>{0, 1, 2, 4, 5};
    QTest::newRow("no match") << "zzz" << "All" << QList<int>{};
    // Row 0 has the last name Kumar and a badge starting with LB. Texts joined without a separator
    // would match here.
    QTest::newRow("not across two texts") << "kumarlb" << "All" << QList<int>{};
    QTest::newRow("not across name and badge of two workers") << "india ravi" << "All" << QList<int>{};
    // Row 6 is left out although its status, Available, contains an "a": the status is not among
    // the searched texts.
    QTest::newRow("one letter everywhere") << "a" << "All" << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("status no worker has") << "" << "Sick" << QList<int>{};
    QTest::newRow("lower-cased beyond ASCII") << QStringLiteral("\u00E9t\u00E9") << "All" << QList<int>{6};
    QTest::newRow("upper-case search beyond ASCII") << QStringLiteral("T\u00DCRK") << "Available" << QList<int>{6};
    // Row 6 has a null character inside its last name, "Nul", null, "Byte". The search must find
    // it there, and must not take it for the gap between two texts in another row.
    QTest::newRow("a character the texts are kept apart by") << QString(QStringLiteral("l") + QChar(u'\0') + QStringLiteral("b")) << "All" << QList<int>{6};
}

void TestModulesLogic::filter()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(QList<int>, rows);
    QCOMPARE(passing(search, status), rows);
}

void TestModulesLogic::visaBands_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("band");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("card");

    // Bands travel as int to fit the column's type, and visaBands() casts its result the same way.
    // The rows sit on both sides of each edge: 61 days and up is Compliant, 31 to 60 Warning, 30
    // and below Critical.
    const int crit = int(VisaBand::Critical), warn = int(VisaBand::Warning), ok = int(VisaBand::Compliant);
    QTest::newRow("999") << 999 << ok << AppTheme::good() << "2026-11-15 (999 d)" << "999 Days Left";
    QTest::newRow("61") << 61 << ok << AppTheme::good() << "2026-11-15 (61 d)" << "61 Days Left";
    QTest::newRow("60") << 60 << warn << AppTheme::warning() << "2026-11-15 (60 d)" << "60 Days Left";
    QTest::newRow("31") << 31 << warn << AppTheme::warning() << "2026-11-15 (31 d)" << "31 Days Left";
    QTest::newRow("30") << 30 << crit << AppTheme::critical() << "2026-11-15 (30 d)" << "30 Days Left";
    QTest::newRow("1") << 1 << crit << AppTheme::critical() << "2026-11-15 (1 d)" << "1 Days Left";
    // Day 0 already reads as expired, while its band and colour stay those of Critical. There is
    // no fourth band for expired visas.
    QTest::newRow("0") << 0 << crit << AppTheme::critical() << "2026-11-15 (Expired)" << "EXPIRED";
    QTest::newRow("-10") << -10 << crit << AppTheme::critical() << "2026-11-15 (Expired)" << "EXPIRED";
}

void TestModulesLogic::visaBands()
{
    QFETCH(int, days);
    QFETCH(int, band);
    QFETCH(QColor, colour);
    QFETCH(QString, cell);
    QFETCH(QString, card);
    QCOMPARE(int(visaBandFor(days)), band);
    QCOMPARE(visaColourFor(days), colour);
    // The date is a fixed text and the day count is passed separately, so the result doesn't
    // depend on the day the test runs.
    QCOMPARE(visaCellText("2026-11-15", days), cell);
    QCOMPARE(visaDaysLeftText(days), card);
}

void TestModulesLogic::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<double>("expected");

    // In the rows that parse, the fallback differs from the expected number, so returning the
    // fallback by mistake would be noticed.
    QTest::newRow("integer") << "15000" << 10000.0 << 15000.0;
    QTest::newRow("decimal with blanks") << " 1.75 " << 1.7 << 1.75;
    QTest::newRow("exponent") << "1e3" << 1.7 << 1000.0;
    QTest::newRow("negative") << "-2.5" << 3.5 << -2.5;
    // The whole text must be a number; reading the leading 15 and dropping the "k" would be wrong.
    QTest::newRow("15k") << "15k" << 10000.0 << 10000.0;
    QTest::newRow("abc") << "abc" << 1.7 << 1.7;
    QTest::newRow("empty") << "" << 3.5 << 3.5;
    // Grouping commas are refused here, whereas the rate and credit limit fields of the forms
    // accept them.
    QTest::newRow("thousands separator") << "1,500" << 10000.0 << 10000.0;
    QTest::newRow("infinity is not a number here") << "inf" << 3.5 << 3.5;
    QTest::newRow("nan is not a number here") << "nan" << 3.5 << 3.5;
}

void TestModulesLogic::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(double, fallback);
    QFETCH(double, expected);
    QCOMPARE(parseNumberOr(text, fallback), expected);
}

void TestModulesLogic::shortestDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // A whole number keeps one decimal, so 2.0 doesn't turn into "2".
    QTest::newRow("whole") << 2.0 << "2.0";
    QTest::newRow("two places") << 1.75 << "1.75";
    QTest::newRow("1.7") << 1.7 << "1.7";
    // The sum is a different double from 0.3, and it takes 17 digits to read back as the same
    // value. Rounding to fewer digits would lose that.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("million") << 1e6 << "1000000.0";
    QTest::newRow("negative") << -3.5 << "-3.5";
    // Very large values switch to exponent form and then get no ".0", while a million is still
    // written out.
    QTest::newRow("huge") << 1e21 << "1e+21";
}

void TestModulesLogic::shortestDecimal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestDecimalText(value), text);
}

void TestModulesLogic::cardGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("card");

    // Widths are cut to whole pixels after taking off the 16-pixel gaps: 1053 / 4 gives 263. The
    // expected heights equal the width divided by 2.1, also cut: 263 gives 125, 542 gives 258.
    QTest::newRow("1101: one row of four") << 1101 << 4 << QSize(263, 125);   // (1101-48)/4
    QTest::newRow("1100: two by two") << 1100 << 2 << QSize(542, 258);        // (1100-16)/2
    QTest::newRow("651: two") << 651 << 2 << QSize(317, 150);
    QTest::newRow("650: one column") << 650 << 1 << QSize(650, 309);
    QTest::newRow("narrow") << 300 << 1 << QSize(300, 142);
}

void TestModulesLogic::cardGrid()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QSize, card);
    QCOMPARE(DashboardCardGrid::columnsFor(width), columns);
    QCOMPARE(DashboardCardGrid::cardSizeFor(width), card);

    // Four real cards laid out in the grid: rows and spacing follow.
    DashboardCardGrid grid;
    QList<QWidget *> cards;
    for (int i = 0; i < 4; ++i) {
        cards.append(new QWidget);
        grid.addCard(cards.last());
    }
    // Shown before resizing because Qt holds back the resize event of a hidden widget, and the
    // cards' positions are read straight afterwards.
    grid.show();
    grid.resize(width, grid.heightForWidth(width));
    // Divides evenly because the column counts are 1, 2 and 4. At width 1100 there are 2 rows, so
    // the height is 2 * 258 + 16 = 532.
    const int rows = 4 / columns;
    QCOMPARE(grid.heightForWidth(width), rows * card.height() + (rows - 1) * 16);
    // The last card proves both directions at once. At width 1100 it is in column 1, row 1, at
    // (558, 274); at 650 it is in column 0, row 3, at (0, 975).
    QCOMPARE(cards[3]->geometry().topLeft(),
             QPoint((3 % columns) * (card.width() + 16), (3 / columns) * (card.height() + 16)));
    // Cards don't absorb leftover pixels: at 1101, four cards and three gaps take 1100 and one
    // pixel stays free.
    QCOMPARE(cards[0]->size(), card);
}

void TestModulesLogic::newBadge_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("badge");
    // The proposal is 1001 plus the number of loaded workers. It isn't cut to four digits, as the
    // last row shows.
    QTest::newRow("none") << 0 << "LB-1001";
    QTest::newRow("24") << 24 << "LB-1025";
    QTest::newRow("100000") << 100000 << "LB-101001";
}

void TestModulesLogic::newBadge()
{
    QFETCH(int, loaded);
    QFETCH(QString, badge);
    QCOMPARE(LabourForm::forNew(loaded).badgeNo, badge);
}

void TestModulesLogic::newBadgeSkipsTakenAndNeedsALoadedList()
{
    // Badges given by hand hold the next numbers: the proposal passes them.
    const QSet<QString> taken = {QStringLiteral("LB-1003"), QStringLiteral("LB-1004"), QStringLiteral("LB-1006")};
    // Two loaded workers make LB-1003 the first candidate. It and LB-1004 are taken, so the first
    // gap, LB-1005, is used; LB-1006 is not reached.
    QCOMPARE(LabourForm::forNew(2, taken).badgeNo, "LB-1005");
    // Nothing loaded because the load failed: no number is guessed; the
    // server gives the next free one.
    const LabourForm unloaded = LabourForm::forNew(0, {}, false);
    QCOMPARE(unloaded.badgeNo, "");
    LabourForm f = unloaded;
    f.firstName = QStringLiteral("Ravi");
    // An empty badge doesn't block saving, and toLabour() passes it on empty instead of filling
    // one in.
    QVERIFY(f.canSave());
    QCOMPARE(f.toLabour().badge_no, "");
}

void TestModulesLogic::labourFormForNew()
{
    LabourForm f = LabourForm::forNew(3);
    QVERIFY(!f.edited);
    QCOMPARE(f.status, "Available");
    QCOMPARE(f.tradeName, "General Construction Helper");
    QCOMPARE(f.nationality, "India");
    QCOMPARE(f.costRate, "1.7");
    QCOMPARE(f.billingRate, "3.5");
    QCOMPARE(f.visaExpiry, "2027-12-31");
    QCOMPARE(f.campLocation, "Camp Al-Mabeela");

    // A name of blanks counts as missing.
    f.firstName = "   ";
    QCOMPARE(f.problem(), "First Name is required.");
    f.firstName = "  Ravi ";
    f.lastName = "";
    // The grouped text is read as 1200, so the message is about the range and not about an
    // unreadable number.
    f.costRate = "1,200.00";
    QCOMPARE(f.problem(), "Agency Cost Rate (OMR/h) must be from 0 to 1,000.");
    f.costRate = "abc";
    QCOMPARE(f.problem(), "Agency Cost Rate (OMR/h): \u201Cabc\u201D is not a number.");
    // The cost rate is made valid again first, so the next message can come only from the billing
    // rate.
    f.costRate = " 1.7 ";
    f.billingRate = "99,999,999";
    QCOMPARE(f.problem(), "Client Billing Rate (OMR/h) must be from 0 to 1,000.");
    // An emptied rate is reported; it doesn't fall back to the 3.5 the form started with.
    f.billingRate = "";
    QCOMPARE(f.problem(), "Client Billing Rate (OMR/h): enter a number.");
    f.billingRate = " 4.25 ";
    f.passportNo = " P123 ";
    QVERIFY(f.canSave());
    // toLabour() trims the texts and turns the rates into numbers. The form's own fields still
    // hold what was typed, blanks included.
    const Labour l = f.toLabour();
    QCOMPARE(l.id, 0);
    QCOMPARE(l.badge_no, "LB-1004");
    QCOMPARE(l.first_name, "Ravi");
    QCOMPARE(l.last_name, "");
    QCOMPARE(l.passport_no, "P123");
    QCOMPARE(l.hourly_cost_rate, 1.7);
    QCOMPARE(l.hourly_billing_rate, 4.25);
    QCOMPARE(l.trade_name, "General Construction Helper");
    QCOMPARE(l.skill_level, "Skilled");
    QCOMPARE(l.visa_status, "Valid");
    QCOMPARE(l.mobile, "");
    QCOMPARE(l.notes, "");

    // Conversion must accept the same grouping as the check does. 1,000 is also the highest rate
    // named in the range message.
    f.billingRate = "1,000";
    QCOMPARE(f.toLabour().hourly_billing_rate, 1000.0);
}

void TestModulesLogic::labourFormEditKeepsUnshownFields()
{
    // The values differ from those a new form starts with, so a field reset to its default on the
    // way through the form shows up. Arguments are positional: keep their order in step with the
    // constructor.
    const Labour stored(17, "LB-1017", "Nabil", "Qadri", "Pakistan", "General Helper", "Foreman",
                        "+968 9000", "P-77", "2028-01-01", "NID-5", "2027-05-05", "Renewal Pending",
                        "2026-11-15", 2.0, 4.5, "Camp B", "Suspended", "night shift only");
    LabourForm f = LabourForm::forEdit(stored);
    QCOMPARE(f.tradeName, "General Helper");  // outside the drop-down's values: kept
    QCOMPARE(f.status, "Suspended");
    f.firstName = "Nabeel";
    const Labour saved = f.toLabour();
    Labour expected = stored;
    expected.first_name = "Nabeel";
    // Compares the whole record, so losing the id or the notes while changing a first name fails
    // here.
    QCOMPARE(saved, expected);
}

void TestModulesLogic::labourFormRatesAsShortestText_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "2.0";
    QTest::newRow("1.75") << 1.75 << "1.75";
    QTest::newRow("1.7") << 1.7 << "1.7";
}

void TestModulesLogic::labourFormRatesAsShortestText()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    Labour l;
    l.hourly_cost_rate = rate;
    l.hourly_billing_rate = rate;
    const LabourForm f = LabourForm::forEdit(l);
    QCOMPARE(f.costRate, text);
    QCOMPARE(f.billingRate, text);
    // Converts the text back to a number: opening and saving a worker unchanged must not alter the
    // rate.
    QCOMPARE(f.toLabour().hourly_cost_rate, rate);
}

void TestModulesLogic::clientForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("creditLimit");
    QTest::addColumn<QString>("problem");   // empty: saves
    QTest::addColumn<double>("savedLimit");
    QTest::newRow("defaults") << "Acme" << "15000" << "" << 15000.0;
    QTest::newRow("grouped") << "Acme" << "1,500,000" << "" << 1500000.0;
    QTest::newRow("decimal limit") << "Acme" << " 2500.5 " << "" << 2500.5;
    // The limit of 0.0 in the rows with a problem is a filler; clientForm() returns before reading
    // it.
    QTest::newRow("15k") << "Acme" << "15k" << "Credit Limit (OMR): \u201C15k\u201D is not a number." << 0.0;
    QTest::newRow("empty limit") << "Acme" << "" << "Credit Limit (OMR): enter a number." << 0.0;
    QTest::newRow("beyond any limit") << "Acme" << "99,999,999" << "Credit Limit (OMR) must be from 0 to 10,000,000." << 0.0;
    QTest::newRow("blank name") << "   " << "15000" << "Company Name is required." << 0.0;
}

void TestModulesLogic::clientForm()
{
    QFETCH(QString, name);
    QFETCH(QString, creditLimit);
    QFETCH(QString, problem);
    QFETCH(double, savedLimit);
    ClientForm f;
    // Checked before the fields are overwritten, as these are the values a fresh form offers.
    QCOMPARE(f.creditLimit, "15000");
    QCOMPARE(f.paymentTerms, "Net 30");
    f.companyName = name;
    f.creditLimit = creditLimit;
    f.contactPerson = " Ali ";
    QCOMPARE(f.problem(), problem);
    // Leaves this data row only; a form with a problem is not converted.
    if (!problem.isEmpty())
        return;
    const Client c = f.toClient();
    // Name and contact are expected trimmed, and the id is 0 as for a new labour. Muscat, Net 30
    // and Active come from the form's defaults, since the test doesn't set them.
    QCOMPARE(c, Client(0, name.trimmed(), "", "Ali", "", "", "", "", "Muscat", "Net 30", savedLimit, 0, "Active"));
}

void TestModulesLogic::dashboardDefaults()
{
    // An empty summary yields the fixed fallback figures. Counts and the rate are held as text,
    // amounts as numbers. The visa list has no fallback entries and stays empty.
    const DashboardFigures f = DashboardFigures::fromSummary({});
    QCOMPARE(f.totalLabours, "12");
    QCOMPARE(f.deployedLabours, "8");
    QCOMPARE(f.availableLabours, "3");
    QCOMPARE(f.benchUtilizationRate, "67");
    QCOMPARE(f.totalClients, "4");
    QCOMPARE(f.receivables, 12050.0);
    QCOMPARE(f.monthlyBilling, 12050.0);
    QCOMPARE(f.monthlyWages, 3117.2);
    QCOMPARE(f.netMargin, 8932.8);
    QVERIFY(f.expiringVisas.isEmpty());

    // Null values count as absent.
    const QVariantMap nulls = QJsonDocument::fromJson(
        R"({"totalLabours":null,"receivables":null,"expiringVisas":null})").object().toVariantMap();
    // The keys are present in this map with null values, so testing for the key alone would not
    // bring up the fallbacks.
    const DashboardFigures g = DashboardFigures::fromSummary(nulls);
    QCOMPARE(g.totalLabours, "12");
    QCOMPARE(g.receivables, 12050.0);
    QVERIFY(g.expiringVisas.isEmpty());
}

void TestModulesLogic::dashboardValuesAsReceived()
{
    const QVariantMap summary = QJsonDocument::fromJson(R"({
        "totalLabours": 25, "deployedLabours": 12.5, "availableLabours": "7",
        "benchUtilizationRate": 62.5, "totalClients": 0,
        "receivables": 100, "monthlyBilling": "250.5", "monthlyWages": "lots", "netMargin": -3.25,
        "expiringVisas": [
            {"badge_no": "LB-1007", "first_name": "Yusuf", "last_name": "Talib",
             "trade_name": "General Helper", "visa_expiry": "2026-10-31", "status": "Available"},
            "not an entry",
            {"badge_no": 17, "first_name": "Nabil"}
        ]})").object().toVariantMap();
    // Each figure is judged separately: one unusable value falls back without affecting the rest.
    const DashboardFigures f = DashboardFigures::fromSummary(summary);
    QCOMPARE(f.totalLabours, "25");
    // Counts are shown as received, without rounding, and a whole number gets no ".0", as 25 shows
    // above.
    QCOMPARE(f.deployedLabours, "12.5");
    QCOMPARE(f.availableLabours, "7");
    QCOMPARE(f.benchUtilizationRate, "62.5");
    // A received zero is a real value and must not be replaced by the fallback of 4.
    QCOMPARE(f.totalClients, "0");
    QCOMPARE(f.receivables, 100.0);
    QCOMPARE(f.monthlyBilling, 250.5);
    // "lots" can't be read as a number, so the fallback is used, while the text "250.5" above is
    // converted.
    QCOMPARE(f.monthlyWages, 3117.2);
    // Taken from the summary and not recomputed: 250.5 minus 3117.2 would give a different margin.
    QCOMPARE(f.netMargin, -3.25);
    // Three entries came in; the one that is plain text is skipped, and the entry after it moves
    // up to index 1.
    QCOMPARE(f.expiringVisas.size(), 2);
    QCOMPARE(f.expiringVisas[0].firstName, "Yusuf");
    QCOMPARE(f.expiringVisas[0].visaExpiry, "2026-10-31");
    // A number is accepted where text is expected, and a missing text becomes empty instead of
    // dropping the entry.
    QCOMPARE(f.expiringVisas[1].badgeNo, "17");
    QCOMPARE(f.expiringVisas[1].lastName, "");
}

// The moc include below is needed because a class with Q_OBJECT is defined in this .cpp; without
// it the class's meta-object code would be missing at link time.
CREWMARK_TEST_MAIN(TestModulesLogic)
#include "tst_modules_logic.moc"
