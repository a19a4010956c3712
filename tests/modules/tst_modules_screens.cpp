// The dashboard, workforce, clients and visa radar screens, offscreen, against
// the real crewmark-server with a small fixture.
#include "database_behind.h"
#include "modules_fixture.h"

#include "models/client.h"
#include "models/labour.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_alerts_model.h"
#include "screens/workforce/dashboard_card_grid.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "screens/workforce/visaradar_screen.h"
#include "theme/app_theme.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"
#include "ui/record_table_delegate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include "test_program.h"

using namespace modules_test;

namespace {

// Columns of the workforce table.
enum { BadgeCol, NameCol, TradeCol, NationalityCol, RateCol, VisaCol, StatusCol, ActionsCol };
// Columns of the clients table.
enum { CodeCol, CompanyCol, ContactCol, TaxCol, TermsCol, LimitCol, BalanceCol, ClientStatusCol };

// Fills in what the tests do not vary. The id is 0, the rates are 1.7 and 3.5 and the camp is
// "Camp Al-Mabeela". laboursCells relies on the rates ("1.70 / 3.50 OMR") and visaRadarBands on
// the camp in a card's detail line, so changing a constant here changes what those tests must
// expect.
Labour worker(const QString &badge, const QString &first, const QString &last, const QString &trade,
              const QString &nationality, const QString &status, const QString &visaExpiry)
{
    return Labour(0, badge, first, last, nationality, trade, "Skilled", "", "P-" + badge, "", "", "", "Valid",
                  visaExpiry, 1.7, 3.5, "Camp Al-Mabeela", status, "");
}

// Reads the rows left after filtering, in the order shown. The total before filtering comes from
// the model's totalCount() instead.
QStringList shownBadges(const LaboursScreen &screen)
{
    QStringList out;
    for (int row = 0; row < screen.model()->rowCount(); ++row)
        out.append(screen.model()->at(row).badge_no);
    return out;
}

// Gives -1 both for a badge that was never loaded and for one the filter hides, so callers check
// the result before they use it as a row.
int rowOf(const LaboursScreen &screen, const QString &badge)
{
    for (int row = 0; row < screen.model()->rowCount(); ++row) {
        if (screen.model()->at(row).badge_no == badge)
            return row;
    }
    return -1;
}

// A loopback port with nothing listening on it.
QString deadServerUrl()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number has to be read before close(), because a
    // closed QTcpServer reports port 0. Once it is closed, a connection to that port finds no
    // listener, which is how the screens get a failed load.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}


// Posts a worker. A status outside the worker form's list ("deployed",
// "Inactive", "") is an older record's: the server takes only the form's, so
// the worker is posted "Available" and its status written behind the server's
// back. The reply of the post.
HttpReply postWorker(const ServerProcess &server, const QString &dataId, const Labour &w)
{
    QJsonObject body = w.toJson().toObject();
    // The comparison is case sensitive, so "deployed" counts as an older status although
    // "Deployed" is in the list. An empty status does too.
    const bool older = !QStringList{"Available", "Deployed", "On Leave"}.contains(w.status);
    if (older)
        body.insert("status", "Available");
    HttpReply reply = server.postJson("api/labours", body, dataId);
    QString error;
    // The update runs only when the post succeeded, since it needs the id from the reply. A worker
    // whose status is on the form's list skips it, and the plain reply goes back.
    if (older && reply.status == 200
        && !execOnDatabase(server, QStringLiteral("UPDATE labours SET status = '%1' WHERE id = %2")
                                       .arg(w.status).arg(reply.object().value("id").toInteger()), &error)) {
        // A failed update is turned into a failed reply: status 0 with the database error as its
        // body. The callers' single check for status 200 therefore covers both steps, and their
        // failure message prints the right text.
        reply.status = 0;
        reply.body = error.toUtf8();
    }
    return reply;
}

} // namespace

// One server and two companies are shared by all the tests. The seven workers and two clients of
// m_company are counted exactly by several tests, so a test that adds records uses a company of
// its own or m_empty. Each test sets the session first, then creates its screen, then waits for
// loading to end before it looks at any rows.
class TestModulesScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs
    // that test once for each row of data.
    void laboursHeaderAndFilter_data();
    void laboursHeaderAndFilter();
    void laboursCells_data();
    void laboursCells();
    void laboursNewWorker();
    void laboursEditKeepsFields();
    void laboursEditKeepsEmptyChoicesEmpty();
    void laboursTableFitsBesideTheSideList();
    void laboursEmpty();

    void clientsTable();
    void clientsDialog();

    void visaRadarBands();
    void visaRadarEmpty();

    void dashboardFromServer();
    void dashboardFallback();

private:
    // Created in initTestCase() rather than with the object, so that a server that fails to start
    // is reported as a test failure with its reason.
    std::unique_ptr<ServerProcess> m_server;
    Registration m_company;
    // Holds no workers until laboursEditKeepsFields() posts one and expects to see exactly one
    // row. Another test that adds a worker here would break that.
    Registration m_empty;
};

// Runs once before the other tests. Qt Test skips them all if a check here fails, so they can take
// the server, both companies and the full fixture for granted.
void TestModulesScreens::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_company = m_server->registerCompany();
    QVERIFY2(m_company.ok(), m_company.reply.body.constData());
    m_empty = m_server->registerCompany();
    QVERIFY2(m_empty.ok(), m_empty.reply.body.constData());

    // Visa dates against the fixed clock: days left in the comment.
    const QList<Labour> workers = {
        worker("LB-2001", "Ravi", "Kumar", "Certified Electrician", "India", "Deployed", daysAhead(61)),
        worker("LB-2002", "Aslam", "Khan", "Steel Fixer", "Pakistan", "Available", daysAhead(60)),
        worker("LB-2003", "John", "SINDH", "Mason / Plasterer", "Nepal", "deployed", daysAhead(31)),
        worker("IND-7", "Tom", "Lee", "HVAC Technician", "Philippines", "On Leave", daysAhead(30)),
        worker("LB-2005", "Sam", "Roe", "Kind Helper", "Bangladesh", "Inactive", daysAhead(1)),               // tomorrow
        worker("LB-2006", "Ana", "", "Finishing Carpenter", "Sri Lanka", "Available", ""),                   // 999
        worker("LB-2007", "Omar", "Said", "Steel Fixer", "Oman", "Available", daysAhead(-10)),               // -10
    };
    // The visa dates sit on both sides of each limit: 61 and 60 days, 31 and 30, tomorrow, no
    // date, and ten days past. The odd statuses "deployed" and "Inactive" are why these go through
    // postWorker() and not straight to the server.
    for (const Labour &w : workers) {
        const HttpReply r = postWorker(*m_server, m_company.dataId, w);
        QVERIFY2(r.status == 200, r.body.constData());
    }
    // The amounts are picked for their display. Limits of 2.4 and 2.5 fall on either side of
    // rounding to whole OMR, and a balance of 0.01 is the least that shows as more than 0.00.
    const QList<Client> clients = {
        Client(0, "Al Noor Contracting", "CL-001", "Said", "a@noor.test", "+968 1111", "CR-1", "Ruwi", "Sohar",
               "Net 45", 2.4, 0, "Active"),
        Client(0, "Bahwan Projects", "CL-002", "Maha", "m@bahwan.test", "+968 2222", "CR-2", "Qurum", "Muscat",
               "Immediate", 2.5, 0.01, "Suspended"),
    };
    for (const Client &c : clients) {
        const HttpReply r = m_server->postJson("api/clients", c.toJson().toObject(), m_company.dataId);
        QVERIFY2(r.status == 200, r.body.constData());
    }
}

void TestModulesScreens::init()
{
    // Set again before every test, because some tests switch to another company or to a dead
    // address and would otherwise leave that session to the next one.
    useSession(m_server->baseUrl(), m_company.dataId);
}

void TestModulesScreens::laboursHeaderAndFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("badges");

    QTest::newRow("everyone") << "" << "All"
                              << QStringList{"LB-2001", "LB-2002", "LB-2003", "IND-7", "LB-2005", "LB-2006", "LB-2007"};
    // Each match comes from a different field, whatever the case: "India" for LB-2001, "SINDH" for
    // LB-2003, the badge itself for IND-7 and "Kind Helper" for LB-2005. "Finishing Carpenter"
    // does not contain the letters in a row, so LB-2006 stays out.
    QTest::newRow("ind in nationality, name, badge, trade") << "iNd" << "All"
                                                              << QStringList{"LB-2001", "LB-2003", "IND-7", "LB-2005"};
    // Unlike the search text, the status must match in case as well, so LB-2003 with "deployed" is
    // left out.
    QTest::newRow("Deployed hides lower-case deployed") << "" << "Deployed" << QStringList{"LB-2001"};
    QTest::newRow("Available") << "" << "Available" << QStringList{"LB-2002", "LB-2006", "LB-2007"};
    QTest::newRow("On Leave") << "" << "On Leave" << QStringList{"IND-7"};
    // "roe" does find Sam Roe, but his status is "Inactive". A worker has to pass the search and
    // the status together, so nothing is left.
    QTest::newRow("Inactive only under all") << "roe" << "Available" << QStringList{};
    // The trailing space is part of the search. "Kumar" is stored without one, so there is no
    // match.
    QTest::newRow("untrimmed search") << "kumar " << "All" << QStringList{};
}

void TestModulesScreens::laboursHeaderAndFilter()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(QStringList, badges);

    auto *screen = new LaboursScreen;
    auto window = host(screen);
    // The load is asynchronous. This runs the event loop until it ends; rows or figures read
    // earlier would be those of an unfinished load.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    // Attached before the filter is used, so that the row changes caused by typing and choosing
    // are checked for correct model signals too.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen->header()->subtitle(), "Tracking 7 of 7 total workers across camps and sites");

    // Typed key by key as a user would, so the filter also goes through the partial texts. An
    // empty search types nothing.
    QTest::keyClicks(screen->searchField(), search);
    choose(screen->statusBox(), status);
    QCOMPARE(screen->searchText(), search);

    // The server lists newest first; compare as sets of badges in shown order.
    QStringList shown = shownBadges(*screen);
    QStringList expected = badges;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // The first figure follows the filter and the second does not: the "iNd" row gives "Tracking 4
    // of 7".
    QCOMPARE(screen->header()->subtitle(),
             QStringLiteral("Tracking %1 of 7 total workers across camps and sites").arg(badges.size()));
    // Checked for every data row, also when workers are shown, since the text belongs to the table
    // and not to its present contents.
    QCOMPARE(screen->table()->emptyText(), "No workers match your filter criteria.");
}

void TestModulesScreens::laboursCells_data()
{
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("visaText");
    QTest::addColumn<QColor>("visaColour");
    QTest::addColumn<ChipStyle>("chip");

    const ChipStyle deployed = ChipStyle::tinted(AppTheme::info());
    const ChipStyle available = ChipStyle::tinted(AppTheme::good());
    // Only the exact words "Deployed" and "Available" get a tint here. "On Leave", "Inactive" and
    // lower-case "deployed" are all expected in the neutral style.
    const ChipStyle neutral = ChipStyle::neutral();
    // Green starts at 61 days. From 60 down to 31 the colour is amber, and at 30 or less it is
    // red, so each limit has a row on either side.
    QTest::newRow("61 green") << "LB-2001" << daysAhead(61) + " (61 d)" << AppTheme::good() << deployed;
    QTest::newRow("60 amber") << "LB-2002" << daysAhead(60) + " (60 d)" << AppTheme::warning() << available;
    QTest::newRow("31 amber, lower-case status") << "LB-2003" << daysAhead(31) + " (31 d)" << AppTheme::warning() << neutral;
    QTest::newRow("30 red") << "IND-7" << daysAhead(30) + " (30 d)" << AppTheme::critical() << neutral;
    QTest::newRow("tomorrow red, not expired") << "LB-2005" << daysAhead(1) + " (1 d)" << AppTheme::critical() << neutral;
    // A worker without a date counts as having 999 days left and is therefore green. The text
    // starts with a space because the date before it is empty.
    QTest::newRow("no date 999") << "LB-2006" << " (999 d)" << AppTheme::good() << available;
    // A date in the past shows the word and no negative number: ten days ago reads "(Expired)",
    // not "(-10 d)".
    QTest::newRow("past expired") << "LB-2007" << daysAhead(-10) + " (Expired)" << AppTheme::critical() << available;
}

void TestModulesScreens::laboursCells()
{
    QFETCH(QString, badge);
    QFETCH(QString, visaText);
    QFETCH(QColor, visaColour);
    QFETCH(ChipStyle, chip);

    auto *screen = new LaboursScreen;
    // Set before the screen is shown and its data arrives. With the real clock the days left would
    // change from one day to the next and the expected texts would fail.
    screen->setClock(fixedNow);
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    const int row = rowOf(*screen, badge);
    QVERIFY(row >= 0);
    const Cell visa = screen->model()->cellAt(row, VisaCol);
    QCOMPARE(visa.text, visaText);
    QCOMPARE(visa.colour, visaColour);
    const Cell status = screen->model()->cellAt(row, StatusCol);
    QCOMPARE(status.kind, Cell::Kind::Chip);
    QCOMPARE(status.chipStyle, chip);
    QCOMPARE(screen->model()->cellAt(row, RateCol).text, "1.70 / 3.50 OMR");
    QCOMPARE(screen->model()->cellAt(row, BadgeCol).boldText, true);
    QCOMPARE(screen->model()->headerData(VisaCol, Qt::Horizontal).toString(), "Visa Expiry");
}

// Follows one dialog through four attempts: a blank name and a bad rate are stopped in the dialog,
// a taken badge is refused by the server, and the last one is saved.
void TestModulesScreens::laboursNewWorker()
{
    // A company of its own with two workers, so the other screens' figures stay put.
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    for (const QString &badge : {QStringLiteral("LB-1001"), QStringLiteral("LB-1002")}) {
        const Labour w = worker(badge, "Existing", badge, "Steel Fixer", "India", "Available", "2027-01-01");
        QCOMPARE(m_server->postJson("api/labours", w.toJson().toObject(), company.dataId).status, 200);
    }
    useSession(m_server->baseUrl(), company.dataId);

    auto *screen = new LaboursScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    const int before = screen->model()->totalCount();
    QCOMPARE(before, 2);
    // saveStarted counts attempts that reach the saving stage, not successes. Input refused by the
    // dialog adds nothing, while the refusal by the server still adds one.
    QSignalSpy saves(screen, &LaboursScreen::saveStarted);

    button(screen, "Add New Labour")->click();
    auto *dialog = screen->findChild<FormDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), "Register New Worker");
    // The suggested badge is 1001 plus the number of workers. With two workers that is LB-1003,
    // the first number after the two posted above.
    QCOMPARE(field<QLineEdit>(dialog, "Badge / ID No *")->text(), QStringLiteral("LB-%1").arg(before + 1001));
    QCOMPARE(field<QComboBox>(dialog, "Trade / Craft *")->currentData().toString(), "General Construction Helper");
    QCOMPARE(field<QComboBox>(dialog, "Trade / Craft *")->count(), 8);
    QCOMPARE(field<QLineEdit>(dialog, "Camp Accommodation")->text(), "Camp Al-Mabeela");

    // A blank first name, then a rate that is not a number: refused, naming
    // the field, and nothing is sent.
    field<QLineEdit>(dialog, "First Name *")->setText("   ");
    dialog->confirmButton()->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->failureText(), "First Name is required.");
    // The name is made valid first, so the next refusal can only be about the rate. The spaces
    // around it must be gone in the worker that is sent.
    field<QLineEdit>(dialog, "First Name *")->setText("  Karim ");
    field<QLineEdit>(dialog, "Agency Cost Rate (OMR/h)")->setText("abc");
    dialog->confirmButton()->click();
    QCOMPARE(dialog->failureText(), "Agency Cost Rate (OMR/h): \u201Cabc\u201D is not a number.");
    QCOMPARE(saves.count(), 0);

    field<QLineEdit>(dialog, "Agency Cost Rate (OMR/h)")->setText("1.70");
    choose(field<QComboBox>(dialog, "Status"), "On Leave");
    // A badge another worker holds: the server's refusal, in the dialog.
    field<QLineEdit>(dialog, "Badge / ID No *")->setText("LB-1002");
    // The dialog is deleted after a successful save, and the QPointer then turns null. The wait
    // below needs it alive and idle, so a dialog that closed on a refusal would fail the test
    // instead of being read after deletion.
    QPointer<FormDialog> guard(dialog);
    dialog->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard && !guard->isBusy(), kWaitMs);
    QCOMPARE(dialog->failureText(),
             "The worker was not saved: The server answered 409: another worker already has the badge number \"LB-1002\".");
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    // The refused worker must not show up in the list, so the total is still 2.
    QCOMPARE(screen->model()->totalCount(), before);
    field<QLineEdit>(dialog, "Badge / ID No *")->setText(QStringLiteral("LB-%1").arg(before + 1001));
    dialog->confirmButton()->click();
    // Two by now: the attempt with the taken badge and this one. The signal is sent during the
    // click, so no waiting is needed.
    QCOMPARE(saves.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kWaitMs);   // saved: the dialog goes
    // Index 1 is the accepted attempt; index 0 still holds the worker with badge LB-1002.
    const Labour sent = saves.at(1).at(0).value<Labour>();
    // A new worker goes out with id 0. An edited one carries the id it was loaded with, which
    // laboursEditKeepsFields() checks.
    QCOMPARE(sent.id, 0);
    QCOMPARE(sent.first_name, "Karim");
    QCOMPARE(sent.last_name, "");
    QCOMPARE(sent.hourly_cost_rate, 1.7);
    QCOMPARE(sent.status, "On Leave");

    // Saved, then loaded again.
    QTRY_COMPARE_WITH_TIMEOUT(screen->model()->totalCount(), before + 1, kWaitMs);
    // The wait for the new total comes first because loading() can still be false just after the
    // dialog has gone. On its own it could pass before the reload begins.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    const int row = rowOf(*screen, QStringLiteral("LB-%1").arg(before + 1001));
    QVERIFY(row >= 0);
    QCOMPARE(screen->model()->at(row).fullName(), "Karim");
    QCOMPARE(screen->model()->at(row).hourly_cost_rate, 1.7);
    QCOMPARE(screen->header()->subtitle(), "Tracking 3 of 3 total workers across camps and sites");
}

// Changes one field of a worker in the dialog and expects all the others back unchanged, including
// a trade and a status that the drop-downs do not offer.
void TestModulesScreens::laboursEditKeepsFields()
{
    const Labour stored(0, "LB-3001", "Nabil", "Qadri", "Pakistan", "General Helper", "Foreman", "+968 9000",
                        "P-77", "2028-01-01", "NID-5", "2027-05-05", "Renewal Pending", "2026-11-15", 2.0, 1.75,
                        "Camp B", "Suspended", "night shift only");
    const HttpReply posted = postWorker(*m_server, m_empty.dataId, stored);
    QVERIFY2(posted.status == 200, posted.body.constData());
    useSession(m_server->baseUrl(), m_empty.dataId);

    auto *screen = new LaboursScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QCOMPARE(screen->model()->rowCount(), 1);
    // The comparison starts from the loaded worker and not from the stored one, because the server
    // has given it an id in between.
    const Labour loaded = screen->model()->at(0);
    QVERIFY(loaded.id > 0);
    QSignalSpy saves(screen, &LaboursScreen::saveStarted);

    // The row's edit button, as a user clicks it.
    RecordTable *table = screen->table();
    // visualRect() is in the viewport's coordinates, so the click goes to the viewport.
    // actionRect() narrows the cell to the button, so the test does not rely on a position of its
    // own.
    const QRect cell = table->visualRect(screen->model()->index(0, ActionsCol));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(cell).center());
    auto *dialog = screen->findChild<FormDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), "Edit Worker Profile");
    // Rates are shown with at least one decimal and no padding beyond what they need: 2.0 stays
    // "2.0" and 1.75 stays "1.75".
    QCOMPARE(field<QLineEdit>(dialog, "Agency Cost Rate (OMR/h)")->text(), "2.0");
    QCOMPARE(field<QLineEdit>(dialog, "Client Billing Rate (OMR/h)")->text(), "1.75");
    // Values outside the drop-downs stay selected.
    QCOMPARE(FormDialog::choiceValue(field<QComboBox>(dialog, "Trade / Craft *"), {}), "General Helper");
    QCOMPARE(FormDialog::choiceValue(field<QComboBox>(dialog, "Status"), {}), "Suspended");

    field<QLineEdit>(dialog, "Last Name")->setText("Qadri-Khan");
    dialog->confirmButton()->click();
    QCOMPARE(saves.count(), 1);
    // Only the last name differs. A field that the dialog drops or resets makes the whole
    // comparison fail.
    Labour expected = loaded;
    expected.last_name = "Qadri-Khan";
    QCOMPARE(saves.at(0).at(0).value<Labour>(), expected);

    // The server updated the same worker.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading() && screen->model()->rowCount() == 1
                                 && screen->model()->at(0).last_name == "Qadri-Khan",
                             kWaitMs);
    QCOMPARE(screen->model()->at(0), expected);
}

void TestModulesScreens::laboursEditKeepsEmptyChoicesEmpty()
{
    const auto company = m_server->registerCompany();
    QVERIFY(company.ok());
    // Trade and status are both empty. postWorker() posts the worker as "Available" and then
    // writes the empty status into the database.
    Labour stored = worker("LB-4001", "Hamid", "Ali", "", "Oman", "", "2028-01-01");
    const HttpReply posted = postWorker(*m_server, company.dataId, stored);
    QVERIFY2(posted.status == 200, posted.body.constData());
    useSession(m_server->baseUrl(), company.dataId);

    auto *screen = new LaboursScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading() && screen->model()->rowCount() == 1, kWaitMs);
    const Labour loaded = screen->model()->at(0);
    QVERIFY(loaded.trade_name.isEmpty() && loaded.status.isEmpty());
    QSignalSpy saves(screen, &LaboursScreen::saveStarted);
    auto *dialog = screen->_openAddLabourDialog(loaded);
    // Index -1 means nothing is selected. If the box fell back to its first entry, saving without
    // a change would give the worker a trade nobody chose.
    QCOMPARE(field<QComboBox>(dialog, "Trade / Craft *")->currentIndex(), -1);
    QCOMPARE(field<QComboBox>(dialog, "Status")->currentIndex(), -1);

    // Saved untouched: both stay empty.
    dialog->confirmButton()->click();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.at(0).at(0).value<Labour>(), loaded);
}

// 1280 x 720 less the side list: every column in view, nothing to scroll sideways.
void TestModulesScreens::laboursTableFitsBesideTheSideList()
{
    auto *screen = new LaboursScreen;
    // That leaves 1050 x 656 for the screen. It needs rows as well, so the wait below also asks
    // for a non-empty model.
    auto window = host(screen, {1280 - 230, 720 - 64});
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading() && screen->model()->rowCount() > 0, kWaitMs);
    RecordTable *table = screen->table();
    // Retried because the column widths may settle only after some events. A maximum of 0 means
    // there is no sideways range left.
    QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
    int total = 0;
    for (int c = 0; c < screen->model()->columnCount(); ++c)
        total += table->columnWidth(c);
    // Adds up the columns themselves, so the result does not rest on the scroll bar alone.
    QVERIFY(total <= table->viewport()->width());
    // If the contents had pushed the window wider than 1050, the checks above would have passed at
    // the wrong size.
    QCOMPARE(window->width(), 1280 - 230);
}

void TestModulesScreens::laboursEmpty()
{
    const Registration none = m_server->registerCompany();
    QVERIFY(none.ok());
    useSession(m_server->baseUrl(), none.dataId);
    auto *screen = new LaboursScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QCOMPARE(screen->header()->subtitle(), "Tracking 0 of 0 total workers across camps and sites");
    QCOMPARE(screen->model()->rowCount(), 0);
    button(screen, "Add New Labour")->click();
    auto *dialog = screen->findChild<FormDialog *>();
    QVERIFY(dialog);
    // With no workers the suggestion is 0 + 1001, the lowest badge the rule gives.
    QCOMPARE(field<QLineEdit>(dialog, "Badge / ID No *")->text(), "LB-1001");
    dialog->cancelButton()->click();
}

void TestModulesScreens::clientsTable()
{
    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->model()->totalCount() > 0, kWaitMs);
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen->header()->subtitle(),
             "Managing 2 corporate contracting companies with active labour agreements");

    // Rows are looked up by company name, so the test does not depend on the order in which the
    // server lists the clients. A missing name gives -1 and is caught before any cell is read.
    QMap<QString, int> rows;
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        rows[screen->model()->at(r).company_name] = r;
    const int noor = rows.value("Al Noor Contracting", -1);
    const int bahwan = rows.value("Bahwan Projects", -1);
    QVERIFY(noor >= 0 && bahwan >= 0);
    auto cell = [&](int row, int column) { return screen->model()->cellAt(row, column); };

    QCOMPARE(cell(noor, CodeCol).text, "CL-001");
    QCOMPARE(cell(noor, CodeCol).colour, AppTheme::info());
    QCOMPARE(cell(noor, CompanyCol).secondLine, "Sohar");
    QCOMPARE(cell(noor, ContactCol).secondLine, "+968 1111");
    // Limits are rounded to whole OMR, with halves going up: 2.4 shows as 2 and 2.5 as 3.
    QCOMPARE(cell(noor, LimitCol).text, "2 OMR");
    QCOMPARE(cell(bahwan, LimitCol).text, "3 OMR");
    QCOMPARE(cell(noor, BalanceCol).text, "0.00 OMR");
    QCOMPARE(cell(noor, BalanceCol).colour, AppTheme::good());
    QCOMPARE(cell(bahwan, BalanceCol).text, "0.01 OMR");
    // Any amount owed turns the balance red, even 0.01; exactly 0 is green.
    QCOMPARE(cell(bahwan, BalanceCol).colour, AppTheme::critical());
    QCOMPARE(cell(bahwan, ClientStatusCol).text, "Suspended");
    // The text follows the status, but the chip keeps the green tint although the client is
    // suspended.
    QCOMPARE(cell(bahwan, ClientStatusCol).chipStyle, ChipStyle::tinted(AppTheme::good()));
}

void TestModulesScreens::clientsDialog()
{
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    useSession(m_server->baseUrl(), company.dataId);
    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QCOMPARE(screen->header()->subtitle(),
             "Managing 0 corporate contracting companies with active labour agreements");
    // Connected before the dialog opens, so the zero counts below prove that refused input never
    // started a save.
    QSignalSpy saves(screen, &ClientsScreen::saveStarted);

    button(screen, "Add New Client")->click();
    auto *dialog = screen->findChild<FormDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), "Register Hiring Contractor");
    QLineEdit *limit = field<QLineEdit>(dialog, "Credit Limit (OMR)");
    QVERIFY(limit);
    QCOMPARE(limit->text(), "15000");
    QCOMPARE(FormDialog::choiceValue(field<QComboBox>(dialog, "Payment Terms"), {}), "Net 30");

    field<QLineEdit>(dialog, "Company Name *")->setText("   ");
    dialog->confirmButton()->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->failureText(), "Company Name is required.");
    QCOMPARE(saves.count(), 0);

    // The surrounding spaces must be trimmed, while the apostrophe and the ampersand have to
    // survive the trip to the server and back.
    field<QLineEdit>(dialog, "Company Name *")->setText(" O'Brien & Sons ");
    limit->setText("15k");
    dialog->confirmButton()->click();
    QCOMPARE(dialog->failureText(), "Credit Limit (OMR): \u201C15k\u201D is not a number.");
    QCOMPARE(saves.count(), 0);
    // A comma between thousands is accepted, so "12,500" becomes 12500, while "15k" above is
    // refused.
    limit->setText("12,500");
    QPointer<FormDialog> guard(dialog);
    dialog->confirmButton()->click();
    QCOMPARE(saves.count(), 1);
    // Fields left alone arrive with the form's defaults, such as "Muscat", "Net 30" and "Active",
    // or empty. The client code is sent empty too.
    QCOMPARE(saves.at(0).at(0).value<Client>(),
             Client(0, "O'Brien & Sons", "", "", "", "", "", "", "Muscat", "Net 30", 12500, 0, "Active"));
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kWaitMs);

    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->model()->totalCount() == 1, kWaitMs);
    const Client saved = screen->model()->at(0);
    QCOMPARE(saved.company_name, "O'Brien & Sons");
    QCOMPARE(saved.credit_limit, 12500.0);
    QCOMPARE(screen->model()->cellAt(0, LimitCol).text, "12500 OMR");
    QCOMPARE(screen->header()->subtitle(),
             "Managing 1 corporate contracting companies with active labour agreements");
}

namespace {

// The radar's rows as shown: a heading's text, or a card's badge and days left.
QStringList radarRows(const VisaRadarScreen &screen)
{
    QStringList shown;
    const VisaRadarListModel *model = screen.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const Card card = model->cardAt(row);
        // Headings have no worker behind them, so the row's kind is checked before workerAt() is
        // used. A card becomes, for example, "IND-7 30 Days Left".
        shown.append(card.isHeading() ? card.title : model->workerAt(row)->badge_no + " " + card.sideBottom);
    }
    return shown;
}

int radarRowOf(const VisaRadarScreen &screen, const QString &badge)
{
    for (int row = 0; row < screen.model()->rowCount(); ++row) {
        const Labour *w = screen.model()->workerAt(row);
        // workerAt() gives null for a heading row, which is why the pointer is tested first.
        if (w && w->badge_no == badge)
            return row;
    }
    return -1;
}

// Clicks the button of the card in `row`, as a user would.
void clickCardButton(CardList *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Scrolling comes before visualRect(), because the rectangle depends on the scroll position
    // and a card out of view could not be clicked.
    list->scrollTo(index);
    const Card card = index.data(CardListModel::CardRole).value<Card>();
    const QRect button = CardDelegate::geometry(card, list->visualRect(index), list->font()).button;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
}

} // namespace

void TestModulesScreens::visaRadarBands()
{
    auto *screen = new VisaRadarScreen;
    screen->setClock(fixedNow);
    // loading() is already true right after construction, before the screen is shown, so the clock
    // is set straight away.
    QVERIFY(screen->loading());
    QCOMPARE(screen->tileText(VisaBand::Critical), "0 Labours");  // during the first load
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(screen->tileText(VisaBand::Critical), "3 Labours");   // 30, 1, -10
    QCOMPARE(screen->tileText(VisaBand::Warning), "2 Labours");    // 60, 31
    QCOMPARE(screen->tileText(VisaBand::Compliant), "2 Labours");  // 61, 999

    // Headings and cards, top to bottom; within a band the server's order.
    const QStringList shown = radarRows(*screen);
    // Seven cards and three headings. The headings stand at rows 0, 4 and 7, with three, two and
    // two cards after them.
    QCOMPARE(shown.size(), 10);
    QCOMPARE(shown.value(0), QString::fromUtf8("\xF0\x9F\x9A\xA8 Action Immediately Required (Avoid Fines)"));
    QCOMPARE(shown.value(4), QString::fromUtf8("\xE2\x9A\xA0\xEF\xB8\x8F Renewals to Schedule in Next 30 Days"));
    QCOMPARE(shown.value(7), QString::fromUtf8("\xE2\x9C\x93 Compliant Workforce"));
    // Compared as a set because the order within a band is the server's. The end of the range is
    // exclusive, so this covers rows 1 to 3.
    QCOMPARE(QSet<QString>(shown.begin() + 1, shown.begin() + 4),
             (QSet<QString>{"IND-7 30 Days Left", "LB-2005 1 Days Left", "LB-2007 EXPIRED"}));
    QCOMPARE(QSet<QString>(shown.begin() + 5, shown.begin() + 7),
             (QSet<QString>{"LB-2002 60 Days Left", "LB-2003 31 Days Left"}));
    QCOMPARE(QSet<QString>(shown.begin() + 8, shown.end()), (QSet<QString>{"LB-2001 61 Days Left", "LB-2006 999 Days Left"}));
    QStringList critical;
    for (const Labour &l : screen->workersIn(VisaBand::Critical))
        critical.append(l.badge_no);
    // The order does matter here: workersIn() must list the workers as the cards show them. The
    // first word of each shown row is its badge.
    QCOMPARE(critical, (QStringList{shown[1].section(' ', 0, 0), shown[2].section(' ', 0, 0), shown[3].section(' ', 0, 0)}));

    // A card's texts and colours.
    const int ana = radarRowOf(*screen, "LB-2006");
    const Card card = screen->model()->cardAt(ana);
    // With an empty last name the title has a single space before the bracket and no gap left
    // over.
    QCOMPARE(card.title, "Ana (LB-2006)");
    QCOMPARE(card.detail, QString::fromUtf8("Finishing Carpenter \xE2\x80\xA2 Sri Lanka \xE2\x80\xA2 Camp: Camp Al-Mabeela"));
    // Ana has no visa date, so nothing follows the label.
    QCOMPARE(card.sideTop, "Visa Expiry: ");
    QCOMPARE(card.accent, AppTheme::good());
    QCOMPARE(screen->model()->cardAt(radarRowOf(*screen, "LB-2007")).accent, AppTheme::critical());
    QCOMPARE(screen->model()->cardAt(radarRowOf(*screen, "LB-2002")).accent, AppTheme::warning());

    // Process Renewal shows its message for that worker only, by mouse and by keyboard.
    clickCardButton(screen->list(), ana);
    QCOMPARE(MessageBar::current(screen)->text(), "ROP Visa renewal workflow initiated for Ana");
    const int omar = radarRowOf(*screen, "LB-2007");
    screen->list()->setFocus();
    // The Return key acts on the current card, so the list needs the focus and Omar's card has to
    // be current before the key is sent.
    screen->list()->setCurrentIndex(screen->model()->index(omar, 0));
    QTest::keyClick(screen->list(), Qt::Key_Return);
    QCOMPARE(MessageBar::current(screen)->text(), "ROP Visa renewal workflow initiated for Omar Said");
    // Starting a renewal only shows a message; the rows stay as they were.
    QCOMPARE(radarRows(*screen), shown);

    // A reload keeps the counts on the tiles while it runs.
    button(screen, "Sync Immigration Dates")->click();
    QVERIFY(screen->loading());
    // During the first load the tile read 0, but here it keeps the last known count until the new
    // data is in.
    QCOMPARE(screen->tileText(VisaBand::Critical), "3 Labours");
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QCOMPARE(screen->tileText(VisaBand::Warning), "2 Labours");
}

void TestModulesScreens::visaRadarEmpty()
{
    useSession(deadServerUrl(), m_company.dataId);
    auto *screen = new VisaRadarScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QCOMPARE(screen->tileText(VisaBand::Critical), "0 Labours");
    QCOMPARE(screen->tileText(VisaBand::Compliant), "0 Labours");
    // The first two headings go when their bands are empty, but this one stays even with no
    // workers at all.
    QCOMPARE(radarRows(*screen), QStringList{QString::fromUtf8("\xE2\x9C\x93 Compliant Workforce")});
    // The empty list says why it is empty.
    MessageBar *bar = MessageBar::current(screen);
    QVERIFY(bar);
    QCOMPARE(bar->style(), MessageBar::Style::Error);
    QVERIFY2(bar->text().startsWith("Workers could not be loaded: "), qPrintable(bar->text()));
}

void TestModulesScreens::dashboardFromServer()
{
    auto *screen = new DashboardScreen;
    auto window = host(screen, {1400, 900});
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    // The finance panel is navy in every theme, its heading white.
    auto *financeHeading = screen->findChild<QLabel *>("financeHeading");
    QVERIFY(financeHeading);
    QCOMPARE(financeHeading->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Seven workers of whom one is "Deployed" exactly, two clients.
    const QStringList values = labelTexts(screen, "kpiValue");
    QCOMPARE(values.value(0), "7 Labours");
    // A message bar would mean the load had failed and the figures were the fixed ones, so its
    // absence shows that they come from the server.
    QVERIFY(!MessageBar::current(screen));
    QCOMPARE(values.value(2), "2 Contracting Cos");
    QVERIFY(labelTexts(screen, "kpiCaption").contains("8 Active Project Sites"));
    QCOMPARE(screen->header()->subtitle(),
             "Real-time manpower allocations, timesheet billing, and accounting health for Test Agency LLC");
    QVERIFY(screen->header()->isVisible());
    // The grid follows the width: four columns at 1400, while dashboardFallback() expects no more
    // than two at 1000.
    QCOMPARE(screen->cardGrid()->columnCount(), 4);
}

void TestModulesScreens::dashboardFallback()
{
    // No back end at all: the fixed figures and the two demo alerts.
    useSession(deadServerUrl(), m_company.dataId);
    auto *screen = new DashboardScreen;
    auto window = host(screen, {1000, 800});
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    // The fixed figures agree with each other where they are related: 8 of 12 workers is the 67%
    // in the captions below.
    QCOMPARE(labelTexts(screen, "kpiValue"),
             (QStringList{"12 Labours", "8 Workers", "4 Contracting Cos", "2 Expiring Soon"}));
    QCOMPARE(labelTexts(screen, "kpiCaption"),
             (QStringList{"3 on bench ready for hire", "67% Bench Utilization", "8 Active Project Sites",
                          "Action required < 60 days"}));
    // The third amount is the first less the second: 12050.000 - 3117.200 = 8932.800.
    QCOMPARE(labelTexts(screen, "financeAmount"),
             (QStringList{"12050.000 OMR", "3117.200 OMR", "8932.800 OMR", "12050.000 OMR"}));
    // The fixed figures stand, said to be example figures, and why.
    QVERIFY(MessageBar::current(screen));
    QCOMPARE(MessageBar::current(screen)->style(), MessageBar::Style::Error);
    QVERIFY2(MessageBar::current(screen)->text().startsWith("Example figures \u2014 the server could not be reached: "),
             qPrintable(MessageBar::current(screen)->text()));
    // The notice is kept by the screen as well as shown in the bar, and both must have the same
    // text.
    QCOMPARE(screen->loadNotice(), MessageBar::current(screen)->text());
    QVERIFY(screen->cardGrid()->columnCount() <= 2);
    QVERIFY(screen->alertList());
    QCOMPARE(screen->alerts()->rowCount(), 2);
    QCOMPARE(screen->alerts()->cardAt(0).title, "Yusuf Talib (LB-1007) - General Helper");
    QCOMPARE(screen->alerts()->cardAt(1).detail,
             QString::fromUtf8("Visa Expiry: 2026-11-15 \xE2\x80\xA2 Renewal required to avoid ministry delay fines."));
    // The list is exactly as tall as its two cards with their gaps, so neither card is cut off.
    QCOMPARE(screen->alertList()->height(), 2 * (CardDelegate::kCardHeight + CardDelegate::kGap));

    clickCardButton(screen->alertList(), 0);
    QCOMPARE(MessageBar::current(screen)->text(), "Initiated renewal workflow for Yusuf");

    // The refresh button loads again, with the spinner alone meanwhile.
    QPushButton *refresh = nullptr;
    // The button is found by its tooltip. The last match wins, and none leaves the pointer null
    // for the check below.
    for (QPushButton *b : screen->header()->findChildren<QPushButton *>())
        if (b->toolTip() == "Refresh Metrics")
            refresh = b;
    QVERIFY(refresh);
    // Created after the first load has ended, so the one signal awaited below belongs to this
    // refresh.
    QSignalSpy loads(screen, &DashboardScreen::loadFinished);
    refresh->click();
    QVERIFY(screen->loading());
    QVERIFY(!screen->header()->isVisible());
    // The server is still unreachable, so this also shows that a failed load finishes and brings
    // the header back.
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, kWaitMs);
    QVERIFY(screen->header()->isVisible());
}

// The include after this is needed because a class with Q_OBJECT is defined in a source file and
// not in a header. Without the generated code the program would not link.
CREWMARK_TEST_MAIN(TestModulesScreens)
#include "tst_modules_screens.moc"
