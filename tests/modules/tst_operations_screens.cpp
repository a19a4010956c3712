// The deployments, timesheets, invoices and payroll screens, offscreen, against
// the real crewmark-server (a small fixture and the demo agency), and against a
// scripted server for replies the real one never gives.
#include "database_behind.h"
#include "modules_fixture.h"

#include "models/client.h"
#include "models/labour.h"
#include "scriptable_http_server.h"
#include "screens/finance/accounting_screen.h"
#include "screens/operations/deployments_screen.h"
#include "screens/operations/invoice_pdf.h"
#include "screens/operations/invoice_preview_dialog.h"
#include "screens/operations/invoices_screen.h"
#include "screens/operations/payroll_screen.h"
#include "screens/operations/timesheets_screen.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_screen.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"
#include "ui/status_chip.h"

#include <QAbstractItemModelTester>
#include <QMessageBox>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include "test_program.h"

using namespace modules_test;

namespace {

// The Labour constructor takes its values by position, and many neighbours are strings, so a
// swapped pair would still compile. The id is 0 because the server assigns the real one, and the
// "P-" value is built from the badge so that it differs between workers.
Labour worker(const QString &badge, const QString &first, const QString &last, const QString &trade,
              double billingRate, const QString &status)
{
    return Labour(0, badge, first, last, "India", trade, "Skilled", "", "P-" + badge, "", "", "", "Valid", "", 1.7,
                  billingRate, "Camp Al-Mabeela", status, "");
}

// Returns the id the server gave the worker, or 0 when the reply holds none. A refused post is not
// reported here; it shows up later, when a test misses the worker or uses the id.
qint64 postWorker(const ServerProcess &server, const Registration &company, const Labour &w)
{
    return server.postJson("api/labours", w.toJson().toObject(), company.dataId).object().value("id").toInteger();
}

// Works like postWorker: the id comes from the reply and is 0 if that has none. The name is the
// one value that varies; the rest is the same for all test clients.
qint64 postClient(const ServerProcess &server, const Registration &company, const QString &name)
{
    const Client c(0, name, "", "", "", "", "", "", "Muscat", "Net 30", 10000, 0, "Active");
    return server.postJson("api/clients", c.toJson().toObject(), company.dataId).object().value("id").toInteger();
}

// Gives an empty string when the screen has no message bar at all, so the tests can use isEmpty()
// to say that nothing was reported.
QString messageText(QWidget *screen)
{
    MessageBar *bar = MessageBar::current(screen);
    return bar ? bar->text() : QString();
}

// The combo box entry whose label holds `text`.
int entryWith(QComboBox *box, const QString &text)
{
    // The first match wins, so callers pass something unique such as a badge number. The -1 for no
    // match is also the index that clears a combo box, which is why several callers check the
    // result before they use it.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).contains(text))
            return i;
    }
    return -1;
}

QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// A template because the screens have models of different types. It needs no more than a model()
// whose result offers cellAt(row, column).
template <class Screen>
Cell cell(Screen *screen, int row, int column)
{
    return screen->model()->cellAt(row, column);
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

// One server process, filled in initTestCase, serves all the tests except those that need a dead
// address or scripted replies. A typical test picks a company with useSession, builds the screen,
// waits for its first load to end, and then compares what it shows with known figures or with the
// server's own reply. The tests that change records use companies chosen so that the counts
// checked by the others stay true.
class TestOperationsScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void deploymentsTable();
    void mobiliseProposedRates_data();
    void mobiliseProposedRates();
    void mobiliseSendsAndReloads();
    void mobiliseRefusedIsShown();
    void loadFailuresAreShown_data();
    void loadFailuresAreShown();
    void mobiliseWithEmptyBench();

    void timesheetsDemo();
    void timesheetsButtons();
    void timesheetsEmpty();

    void invoicesDemo();
    void invoicePreview();
    void invoicesGeneratedPrintedAndPaid();

    void payrollDemo();
    void payrollScripted_data();
    void payrollScripted();

private:
    std::unique_ptr<ServerProcess> m_server;
    // timesheetsButtons logs hours for this company, but its deployments and bench must stay as
    // initTestCase leaves them: deploymentsTable and mobiliseProposedRates count on two postings
    // and three free workers.
    Registration m_company;   // two postings, three on the bench
    // mobiliseSendsAndReloads posts one of these workers and expects to begin with two on the
    // bench, so no other test may use this company up.
    Registration m_mobilise;  // two on the bench, one client
    Registration m_noClients; // one on the bench, no clients
    Registration m_empty;     // nothing at all
};

void TestOperationsScreens::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // The --demo option provides the agency that the demo tests open under the data id "cmdemo_".
    // The companies registered below live beside it on the same server.
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    // Looping over pointers fills the members themselves. A failed check returns from
    // initTestCase, so nothing is posted for a company that was not registered.
    for (Registration *r : {&m_company, &m_mobilise, &m_noClients, &m_empty}) {
        *r = m_server->registerCompany();
        QVERIFY2(r->ok(), r->reply.body.constData());
    }

    // This id is kept because both deployments below refer to it. The second client has no
    // postings and is there so that the dialog's client list has two entries.
    const qint64 galfar = postClient(*m_server, m_company, "Galfar Engineering & Contracting");
    postClient(*m_server, m_company, "Sohar Port Builders");
    const qint64 omar = postWorker(*m_server, m_company, worker("LB-501", "Omar", "Said", "Steel Fixer", 3.0, "Available"));
    const qint64 ana = postWorker(*m_server, m_company, worker("LB-502", "Ana", "", "Finishing Carpenter", 3.2, "Available"));
    // These three stay on the bench. Their billing rates of 3.5, 2.5 and 4 are the ones behind the
    // rows of mobiliseProposedRates_data, so a change here needs a change there.
    postWorker(*m_server, m_company, worker("LB-503", "Ravi", "Kumar", "Certified Electrician", 3.5, "Available"));
    postWorker(*m_server, m_company, worker("LB-504", "Aslam", "Khan", "Mason", 2.5, "Available"));
    postWorker(*m_server, m_company, worker("LB-505", "Tom", "Lee", "HVAC Technician", 4, "Available"));
    // "available" in lower case is an older record's status: the server takes
    // only the worker form's, so it is stored behind the server's back (the
    // deployments posted next move the company's data version on).
    const qint64 sam = postWorker(*m_server, m_company, worker("LB-506", "Sam", "Roe", "Helper", 3, "Available"));
    QString error;
    QVERIFY2(execOnDatabase(*m_server, QStringLiteral("UPDATE labours SET status = 'available' WHERE id = %1").arg(sam), &error),
             qPrintable(error));
    // Posting a deployment takes the worker off the bench, which leaves LB-503 to LB-505. The two
    // shifts differ so that deploymentsTable can tell Ana's row from Omar's by its shift.
    for (const auto &[labour, shift] : {std::pair{omar, "Day Shift"}, std::pair{ana, "Night Shift"}}) {
        const HttpReply r = m_server->postJson("api/deployments",
            {{"labour_id", labour}, {"client_id", galfar}, {"site_id", 1}, {"start_date", "2026-05-04"},
             {"agreed_hourly_rate", 4.0}, {"agreed_ot_rate", 5.0}, {"shift_type", shift}, {"notes", ""}},
            m_company.dataId);
        QVERIFY2(r.status == 200, r.body.constData());
    }

    // With a single client the dialog has just one to offer, so mobiliseSendsAndReloads does not
    // need to choose it.
    postClient(*m_server, m_mobilise, "Sohar Port Builders");
    postWorker(*m_server, m_mobilise, worker("LB-601", "Hasib", "Morshed", "Electrician", 3.5, "Available"));
    postWorker(*m_server, m_mobilise, worker("LB-602", "Arjun", "Thapa", "Steel Fixer", 2.5, "Available"));

    // No client is posted for this company on purpose: mobiliseRefusedIsShown needs the dialog's
    // client list to be empty.
    postWorker(*m_server, m_noClients, worker("LB-701", "Raju", "Das", "Helper", 2, "Available"));
}

// Qt Test calls this before each test function and again for each data row. It puts the session
// back to m_company, so a test that switches to another company or to a dead address does not
// affect the next one.
void TestOperationsScreens::init()
{
    useSession(m_server->baseUrl(), m_company.dataId);
}

void TestOperationsScreens::deploymentsTable()
{
    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    // Loading runs in the background, so the header and the table can be compared only once it has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    // While it exists, the tester checks that the model keeps to Qt's item model rules and reports
    // any breach as a failure of this test.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen->header()->title(), "Manpower Allocation & Site Deployments");
    // Six workers were posted: two are deployed, and the one whose status is "available" in lower
    // case is not counted, which leaves three on the bench.
    QCOMPARE(screen->header()->subtitle(), "2 workers currently deployed on active contractor sites • 3 on bench");
    QCOMPARE(screen->model()->rowCount(), 2);

    // The order of the two rows is not assumed, so Ana's row is looked up by badge. Starting at -1
    // lets the check after the loop catch a missing row before it is used as an index.
    int ana = -1;
    for (int row = 0; row < 2; ++row) {
        if (screen->model()->at(row).badge_no == "LB-502")
            ana = row;
        const Cell status = cell(screen, row, 7);
        QCOMPARE(status.kind, Cell::Kind::Chip);
        QCOMPARE(status.text, "Active On Site");
        QCOMPARE(status.chipStyle, ChipStyle::tinted(AppTheme::info()));
    }
    QVERIFY(ana >= 0);
    const Cell name = cell(screen, ana, 0);
    // Ana was posted without a last name, so the cell must hold her first name with no blank
    // behind it.
    QCOMPARE(name.text, "Ana");
    QCOMPARE(name.secondLine, "LB-502");
    QCOMPARE(name.secondLineColour, AppTheme::info());
    QCOMPARE(cell(screen, ana, 1).text, "Finishing Carpenter");
    QCOMPARE(cell(screen, ana, 2).text, "Galfar Engineering & Contracting");
    // The deployment was posted with site_id 1, and this is the name the table shows for that
    // site.
    QCOMPARE(cell(screen, ana, 3).text, "Default Site");
    QCOMPARE(cell(screen, ana, 4).text, "Night Shift");
    const Cell rate = cell(screen, ana, 5);
    QCOMPARE(rate.text, "4.00 OMR/h");
    QCOMPARE(rate.colour, AppTheme::good());
    QVERIFY(rate.boldText);
    QCOMPARE(cell(screen, ana, 6).text, "2026-05-04");

    QStringList bench;
    for (const Labour &l : screen->bench())
        bench.append(l.badge_no);
    // Sorting makes the comparison independent of the order in which the server returned the
    // workers.
    std::sort(bench.begin(), bench.end());
    QCOMPARE(bench, (QStringList{"LB-503", "LB-504", "LB-505"}));
}

void TestOperationsScreens::mobiliseProposedRates_data()
{
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("hourly");
    QTest::addColumn<QString>("overtime");
    QTest::newRow("3.5") << "LB-503" << "3.50" << "4.38";
    QTest::newRow("2.5") << "LB-504" << "2.50" << "3.13";
    QTest::newRow("4") << "LB-505" << "4.00" << "5.00";
}

void TestOperationsScreens::mobiliseProposedRates()
{
    QFETCH(QString, badge);
    QFETCH(QString, hourly);
    QFETCH(QString, overtime);

    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    // The call returns while the dialog is still open, so the test can fill in and read the fields
    // directly.
    FormDialog *dialog = screen->_openMobilizeDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), "Mobilize Worker to Client Site");
    auto *workers = field<QComboBox>(dialog, "Select Available Worker *");
    auto *clients = field<QComboBox>(dialog, "Hiring Client Contractor *");
    auto *rate = field<QLineEdit>(dialog, "Agreed Hourly Rate (OMR)");
    auto *otRate = field<QLineEdit>(dialog, "Agreed OT Rate (OMR)");
    auto *shift = field<QComboBox>(dialog, "Shift Type");
    // The fields are found by their visible labels, which include the currency. Checking the
    // pointers first turns a changed label into a failed test instead of a crash.
    QVERIFY(workers && clients && rate && otRate && shift);
    QCOMPARE(workers->count(), 3);
    // The worker with the lower-case status must be missing from the choice as well, not just from
    // the count in the header.
    QCOMPARE(entryWith(workers, "LB-506"), -1);
    QVERIFY(entries(workers).contains("Ravi Kumar (LB-503 - Certified Electrician)"));
    QCOMPARE(clients->count(), 2);
    // An entry's label carries the hours, while its data holds the plain shift name. The data is
    // compared here because it matches the shift_type values used in the request bodies.
    QCOMPARE(shift->currentData().toString(), "Day Shift");
    QCOMPARE(entries(shift), (QStringList{"Day Shift (8 Hours)", "Night Shift (8 Hours)", "Extended 10h Shift"}));

    // Whatever was typed, another worker rewrites both rates.
    const int target = entryWith(workers, badge);
    QVERIFY(target >= 0);
    // QComboBox reports a change only when the index really changes. Moving to another worker
    // first makes sure that choosing the target below counts as a change, even if it was selected
    // when the dialog opened.
    workers->setCurrentIndex(target == 0 ? 1 : 0);
    // 5 and 9 match none of the proposed rates in the data rows except as numbers typed over them,
    // so finding the proposed texts afterwards proves that both fields were rewritten.
    rate->setText("5");
    otRate->setText("9");
    workers->setCurrentIndex(target);
    QCOMPARE(rate->text(), hourly);
    QCOMPARE(otRate->text(), overtime);
    // A cleared choice changes nothing.
    workers->setCurrentIndex(-1);
    QCOMPARE(rate->text(), hourly);
    dialog->cancelButton()->click();
}

void TestOperationsScreens::mobiliseSendsAndReloads()
{
    // The session must be switched before the screen is built, since the screen starts loading by
    // itself once it is hosted.
    useSession(m_server->baseUrl(), m_mobilise.dataId);
    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QCOMPARE(screen->header()->subtitle(), "0 workers currently deployed on active contractor sites • 2 on bench");
    QCOMPARE(screen->model()->rowCount(), 0);

    FormDialog *dialog = screen->_openMobilizeDialog();
    QVERIFY(dialog);
    auto *workers = field<QComboBox>(dialog, "Select Available Worker *");
    // Choosing this worker, whose billing rate is 2.5, proposes 2.50 an hour. That field is left
    // alone, so the 2.5 expected in the body below comes from the proposal.
    workers->setCurrentIndex(entryWith(workers, "LB-602"));
    field<QLineEdit>(dialog, "Agreed OT Rate (OMR)")->clear();
    choose(field<QComboBox>(dialog, "Shift Type"), "Extended 10h Shift");
    // A cleared rate is refused, naming the field; it is never replaced by a default.
    dialog->confirmButton()->click();
    QCOMPARE(dialog->failureText(), "Agreed OT Rate (OMR): enter a number.");
    // 4.50 differs from the 3.13 that would be proposed for a rate of 2.5, so the body shows
    // whether the typed rate was the one sent.
    field<QLineEdit>(dialog, "Agreed OT Rate (OMR)")->setText("4.50");
    QTest::keyClicks(field<QLineEdit>(dialog, "Contract Ref / Special Instructions"), "  PO-9 gate 2  ");

    // Both spies are set up before the click so that no signal is missed. The first load is
    // already over, so the one loadFinished awaited below belongs to the reload after the post.
    QSignalSpy sent(screen, &DeploymentsScreen::mobilisationSent);
    QSignalSpy loaded(screen, &ModulePage::loadFinished);
    dialog->confirmButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kWaitMs);
    const auto body = sent.first().first().value<OrderedJsonObject>();
    // OrderedJsonObject keeps its keys in the order they were added, so this checks the order as
    // well as the names.
    QCOMPARE(body.keys(), (QStringList{"labour_id", "client_id", "site_id", "start_date", "agreed_hourly_rate",
                                       "agreed_ot_rate", "shift_type", "notes"}));
    QCOMPARE(body.value("site_id").toInt(), 1);
    QCOMPARE(body.value("start_date").toString(), today());
    QCOMPARE(body.value("agreed_hourly_rate").toDouble(), 2.5);
    QCOMPARE(body.value("agreed_ot_rate").toDouble(), 4.5);
    QCOMPARE(body.value("notes").toString(), "PO-9 gate 2");

    // The post has to be answered and the tables fetched again before the counts can change, so
    // the checks below wait for the reload and not just for the sending.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWaitMs);
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->header()->subtitle(), "1 workers currently deployed on active contractor sites • 1 on bench");
    QCOMPARE(screen->model()->rowCount(), 1);
    QCOMPARE(screen->model()->at(0).badge_no, "LB-602");
    QCOMPARE(screen->model()->at(0).shift_type, "Extended 10h Shift");
    QCOMPARE(screen->bench().size(), 1);
    QCOMPARE(screen->bench().first().badge_no, "LB-601");
    // A successful mobilisation says nothing in the message bar; the changed table and header are
    // the sign of it.
    QVERIFY(messageText(screen).isEmpty());

    // This reads the record straight from the server, so it checks what was stored and not what
    // the screen believes it sent.
    const QJsonObject stored = m_server->get("api/deployments?dataid=" + m_mobilise.dataId).array().first().toObject();
    QCOMPARE(stored.value("agreed_ot_rate").toDouble(), 4.5);
    QCOMPARE(stored.value("notes").toString(), "PO-9 gate 2");
    QCOMPARE(stored.value("start_date").toString(), today());
}

void TestOperationsScreens::mobiliseRefusedIsShown()
{
    // No client loaded: the placeholder client (id 1) is posted, which is not
    // this company's, so the back end refuses. The reason shows, the dialog
    // opens again as it was left, and the table reloads unchanged.
    useSession(m_server->baseUrl(), m_noClients.dataId);
    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    FormDialog *dialog = screen->_openMobilizeDialog();
    QVERIFY(dialog);
    auto *clients = field<QComboBox>(dialog, "Hiring Client Contractor *");
    // An empty list with "Default Client" as its placeholder text means that no entry stands
    // behind the name shown; the id 1 appears only in the request.
    QCOMPARE(clients->count(), 0);
    QCOMPARE(clients->placeholderText(), "Default Client");
    QTest::keyClicks(field<QLineEdit>(dialog, "Contract Ref / Special Instructions"), "PO-77");

    QSignalSpy sent(screen, &DeploymentsScreen::mobilisationSent);
    QSignalSpy loaded(screen, &ModulePage::loadFinished);
    dialog->confirmButton()->click();
    // The refusal is followed by a reload as well. Waiting for that also covers the sent signal
    // and the error message, which the lines below read without waiting again.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWaitMs);
    QCOMPARE(sent.first().first().value<OrderedJsonObject>().value("client_id").toInt(), 1);
    MessageBar *bar = MessageBar::current(screen);
    QVERIFY(bar);
    QCOMPARE(bar->style(), MessageBar::Style::Error);
    // The bar gives the action that failed and the HTTP status, while the dialog's own text,
    // checked below, names the client that was not found.
    QVERIFY2(bar->text().startsWith("The worker was not mobilised: ") && bar->text().contains("404"), qPrintable(bar->text()));
    QVERIFY(dialog->isVisible());
    QVERIFY2(dialog->failureText().contains("client 1 not found"), qPrintable(dialog->failureText()));
    QCOMPARE(field<QLineEdit>(dialog, "Contract Ref / Special Instructions")->text(), "PO-77");
    QCOMPARE(screen->model()->rowCount(), 0);
    // The worker is still on the bench, so the refused request left no half-made deployment
    // behind.
    QCOMPARE(screen->bench().size(), 1);
    dialog->cancelButton()->click();
}

// The text is the start of the message and ends in a colon; the reason behind it depends on the
// system's network error and is not compared.
void TestOperationsScreens::loadFailuresAreShown_data()
{
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<QString>("what");
    QTest::newRow("deployments") << "deployments" << "Deployments could not be loaded: ";
    QTest::newRow("timesheets") << "timesheets" << "Timesheets could not be loaded: ";
    QTest::newRow("invoices") << "invoices" << "Invoices could not be loaded: ";
    QTest::newRow("payroll") << "payroll" << "The payroll run could not be loaded: ";
}

void TestOperationsScreens::loadFailuresAreShown()
{
    // Nothing listens: every screen shows its empty table and says why.
    QFETCH(QString, screenName);
    QFETCH(QString, what);
    QTcpServer probe;
    // Port 0 asks the system for any free port. Closing the socket again leaves an address at
    // which nothing listens, so the requests fail without relying on a fixed port number.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    probe.close();
    useSession(deadUrl, m_company.dataId);
    // The variable has the common base type, which is why the table is later found with findChild
    // and not through each screen's own model(). A name not listed in the branches builds the
    // payroll screen, so a new data row needs a branch of its own.
    ModulePage *screen = nullptr;
    if (screenName == "deployments")
        screen = new DeploymentsScreen;
    else if (screenName == "timesheets")
        screen = new TimesheetsScreen;
    else if (screenName == "invoices")
        screen = new InvoicesScreen;
    else
        screen = new PayrollScreen;
    auto window = host(screen);
    // A failed load must also end the loading state. If it did not, this wait would run out before
    // the message is looked at.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    MessageBar *bar = MessageBar::current(screen);
    QVERIFY(bar);
    QCOMPARE(bar->style(), MessageBar::Style::Error);
    QVERIFY2(bar->text().startsWith(what), qPrintable(bar->text()));
    QCOMPARE(screen->findChild<RecordTable *>()->model()->rowCount(), 0);
}

void TestOperationsScreens::mobiliseWithEmptyBench()
{
    useSession(m_server->baseUrl(), m_empty.dataId);
    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QCOMPARE(screen->header()->subtitle(), "0 workers currently deployed on active contractor sites • 0 on bench");
    // The button itself is clicked here, because the point is what the user sees: with an empty
    // bench a message appears and no dialog is created.
    button(screen, "Mobilize Labour to Site")->click();
    QCOMPARE(messageText(screen), "No workers currently available on the camp bench.");
    QVERIFY(screen->findChildren<FormDialog *>().isEmpty());
}

void TestOperationsScreens::timesheetsDemo()
{
    useSession(m_server->baseUrl(), "cmdemo_");
    auto *screen = new TimesheetsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The expected figures are worked out from the server's own reply, so the demo data can change
    // without breaking the test. The check for an empty list keeps the sums from passing at zero
    // and makes first() valid further down.
    const QJsonArray entries = m_server->get("api/timesheets?dataid=cmdemo_").array();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(screen->model()->rowCount(), entries.size());
    double regular = 0, overtime = 0, charge = 0;
    for (const QJsonValue &e : entries) {
        regular += e.toObject().value("regular_hours").toDouble();
        overtime += e.toObject().value("overtime_hours").toDouble();
        charge += e.toObject().value("billing_amount").toDouble();
    }
    FigureStrip *strip = screen->figureStrip();
    QCOMPARE(strip->caption(1), "Overtime Hours (1.25x)");
    // Hours are shown with one decimal and money with two, so the expected texts are formatted the
    // same way before they are compared.
    QCOMPARE(strip->value(0), formatNumber(regular, 1) + " hrs");
    QCOMPARE(strip->value(1), formatNumber(overtime, 1) + " hrs");
    QCOMPARE(strip->value(2), formatNumber(charge, 2) + " OMR");

    // Table row 0 is compared with the first element of the reply, so the table has to keep the
    // server's order.
    const QJsonObject first = entries.first().toObject();
    QCOMPARE(cell(screen, 0, 0).text, first.value("work_date").toString());
    QCOMPARE(cell(screen, 0, 1).secondLine, first.value("badge_no").toString());
    QCOMPARE(cell(screen, 0, 5).text, "+" + formatNumber(first.value("overtime_hours").toDouble(), 1) + " h");
    QCOMPARE(cell(screen, 0, 7).text, formatNumber(first.value("billing_amount").toDouble(), 2) + " OMR");
    const Cell status = cell(screen, 0, 8);
    QCOMPARE(status.kind, Cell::Kind::Chip);
    QCOMPARE(status.chipStyle, ChipStyle::tinted(AppTheme::good()));
}

void TestOperationsScreens::timesheetsButtons()
{
    // m_company: two active deployments (Omar Said, Ana) at Galfar, 4.000 / 5.000 an hour.
    auto *screen = new TimesheetsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    // The test starts from a company without timesheets and counts up from there, so no other test
    // may log hours for m_company.
    QCOMPARE(screen->model()->rowCount(), 0);

    FormDialog *dialog = screen->_openLogAttendanceDialog();
    QCOMPARE(dialog->title(), "Log Daily Worker Timesheet");
    auto *choice = dialog->findChild<QComboBox *>();
    // The dialog opens before its deployments have arrived, so the list is awaited. Reading it at
    // once could find it empty.
    QTRY_COMPARE_WITH_TIMEOUT(choice->count(), 2, kWaitMs);
    const int omar = entryWith(choice, "Omar Said (LB-501)");
    QVERIFY2(omar >= 0, qPrintable(entries(choice).join(" | ")));
    choice->setCurrentIndex(omar);
    QCOMPARE(choice->itemText(omar), "Omar Said (LB-501) - Steel Fixer — Galfar Engineering & Contracting, Default Site");
    // The dialog's explanatory lines are labels without an object name. Hidden labels and named
    // ones are left out, so that just the visible notes about the chosen deployment are collected.
    QStringList notes;
    for (QLabel *l : dialog->findChildren<QLabel *>()) {
        if (l->isVisibleTo(dialog) && l->objectName().isEmpty())
            notes.append(l->text());
    }
    QVERIFY(notes.contains("Select Worker: Omar Said (LB-501) - Steel Fixer"));
    QVERIFY(notes.contains("Client Contractor: Galfar Engineering & Contracting"));
    QCOMPARE(field<QLineEdit>(dialog, "Regular Hours (h)")->text(), "8.0");
    QCOMPARE(field<QLineEdit>(dialog, "Overtime Hours (h)")->text(), "2.0");
    QCOMPARE(field<QLineEdit>(dialog, "Supervisor Shift Notes")->text(), "Foundation structural work");

    // Letters in the hours: nothing is sent, the dialog stays with what was typed.
    QSignalSpy loaded(screen, &ModulePage::loadFinished);
    field<QLineEdit>(dialog, "Regular Hours (h)")->setText("abc");
    dialog->confirmButton()->click();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->failureText(), "Regular Hours must be a number of hours from 0 to 24.");
    QCOMPARE(field<QLineEdit>(dialog, "Regular Hours (h)")->text(), "abc");
    QVERIFY(messageText(screen).isEmpty());

    // Accepted: billed at the deployment's rates (8 × 4 + 2 × 5), shown after the reload.
    field<QLineEdit>(dialog, "Regular Hours (h)")->setText("8");
    // A QPointer turns null when its object is deleted. The wait below therefore ends when the
    // saved dialog is really gone, and the plain pointer must not be used after that until it is
    // set again.
    QPointer<FormDialog> saved = dialog;
    dialog->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!saved, kWaitMs);
    QCOMPARE(messageText(screen), "✓ Timesheet entry logged and approved.");
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWaitMs);
    QCOMPARE(screen->model()->rowCount(), 1);
    QCOMPARE(cell(screen, 0, 0).text, today());
    QCOMPARE(cell(screen, 0, 7).text, "42.00 OMR");
    QCOMPARE(screen->figureStrip()->value(2), "42.00 OMR");

    // The same deployment and day again: the server's refusal, in the dialog.
    dialog = screen->_openLogAttendanceDialog();
    choice = dialog->findChild<QComboBox *>();
    QTRY_COMPARE_WITH_TIMEOUT(choice->count(), 2, kWaitMs);
    choice->setCurrentIndex(entryWith(choice, "Omar Said"));
    dialog->confirmButton()->click();
    // The dialog is visible from the moment it opens, so visibility alone proves nothing. The
    // failure text is what shows that the server has answered.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible() && !dialog->failureText().isEmpty(), kWaitMs);
    QVERIFY2(dialog->failureText().contains("already logged"), qPrintable(dialog->failureText()));
    dialog->reject();

    // The sign-off records Ana's day, once.
    button(screen, "Bulk Attendance Sign-off")->click();
    // Omar's day was logged above, so one worker is left to mark, and the message counts the
    // entries made and not the active workers.
    QTRY_COMPARE_WITH_TIMEOUT(messageText(screen), "All 1 active site workers marked present for today.", kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(screen->model()->rowCount(), 2, kWaitMs);
    // waitFor runs the event loop until the coroutine has finished. A second sign-off on the same
    // day counts as a success although there was nothing to add, and the row count below stays at
    // two.
    QCOMPARE(QCoro::waitFor(screen->_signOffToday()), true);
    QCOMPARE(messageText(screen), "No active site worker was missing: all are already marked for today.");
    QCOMPARE(screen->model()->rowCount(), 2);
}

void TestOperationsScreens::timesheetsEmpty()
{
    useSession(m_server->baseUrl(), m_empty.dataId);
    auto *screen = new TimesheetsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QCOMPARE(screen->model()->rowCount(), 0);
    // Without entries the strip shows zeros in the usual format, and the company still gets its
    // currency. An empty list is not an error, so no message is expected either.
    QCOMPARE(screen->figureStrip()->value(0), "0.0 hrs");
    QCOMPARE(screen->figureStrip()->value(1), "0.0 hrs");
    QCOMPARE(screen->figureStrip()->value(2), "0.00 OMR");
    QVERIFY(messageText(screen).isEmpty());
}

void TestOperationsScreens::invoicesDemo()
{
    useSession(m_server->baseUrl(), "cmdemo_");
    auto *screen = new InvoicesScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // As in timesheetsDemo, the expected sums come from the server's reply. The table must show as
    // many rows as the reply has invoices.
    const QJsonArray invoices = m_server->get("api/invoices?dataid=cmdemo_").array();
    QVERIFY(!invoices.isEmpty());
    QCOMPARE(screen->model()->rowCount(), invoices.size());
    double total = 0, balance = 0;
    for (const QJsonValue &i : invoices) {
        total += i.toObject().value("grand_total").toDouble();
        balance += i.toObject().value("balance_amount").toDouble();
    }
    QCOMPARE(screen->figureStrip()->value(0), formatNumber(total, 2) + " OMR");
    QCOMPARE(screen->figureStrip()->value(1), formatNumber(balance, 2) + " OMR");
    // The VAT figure is the share contained in the gross total at 5 percent: a total of 105 would
    // give 105 × 0.05 / 1.05 = 5. The invoices' own VAT amounts are not added up.
    QCOMPARE(screen->figureStrip()->value(2), formatNumber(total * 0.05 / 1.05, 2) + " OMR");

    for (int row = 0; row < invoices.size(); ++row) {
        const double due = invoices.at(row).toObject().value("balance_amount").toDouble();
        // Anything still owed is shown in the critical colour. A balance of exactly zero counts as
        // settled, and so does a credit below zero.
        QCOMPARE(cell(screen, row, 7).colour, due > 0 ? AppTheme::critical() : AppTheme::good());
    }
    const Cell action = cell(screen, 0, InvoicesScreen::ActionsColumn);
    QCOMPARE(action.kind, Cell::Kind::Action);
    QCOMPARE(action.text, "View & Print Invoice");

}

void TestOperationsScreens::invoicePreview()
{
    useSession(m_server->baseUrl(), "cmdemo_");
    auto *screen = new InvoicesScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QVERIFY(screen->model()->rowCount() > 0);

    // Emitting the table's own signal stands in for a click on the action cell, so the test does
    // not depend on where the cell is painted.
    emit screen->table()->actionClicked(0, InvoicesScreen::ActionsColumn);
    auto *dialog = screen->findChild<InvoicePreviewDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    const Invoice inv = screen->model()->at(0);
    QCOMPARE(dialog->width(), 500);
    QCOMPARE(dialog->statusChip()->style(), ChipStyle::tinted(AppTheme::info()));
    // The whole list is compared, so the order of the lines matters, and an extra or missing line
    // fails the test too. The VAT rate is shown without decimals, the amounts with two.
    const QStringList expected = {
        "Tax Invoice: " + inv.invoice_no,
        inv.status,
        "Billed To: " + inv.client_name,
        "Billing Period: " + inv.period_start + " to " + inv.period_end,
        "Invoice Date: " + inv.invoice_date + " • Due: " + inv.due_date,
        "Manpower Hours Subtotal:", formatNumber(inv.subtotal, 2) + " OMR",
        "Value Added Tax (" + formatNumber(inv.vat_rate, 0) + "% VAT):", formatNumber(inv.vat_amount, 2) + " OMR",
        "Grand Total Payable:", formatNumber(inv.grand_total, 2) + " OMR",
        "Outstanding Balance Due:", formatNumber(inv.balance_amount, 2) + " OMR",
    };
    QCOMPARE(dialog->texts(), expected);

}

void TestOperationsScreens::invoicesGeneratedPrintedAndPaid()
{
    // A company of its own: one worker at Sohar Port Builders, 10.000 an hour,
    // 8 hours yesterday and today (160.000, VAT 8.000, total 168.000).
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const qint64 client = postClient(*m_server, company, "Sohar Port Builders");
    const qint64 labour = postWorker(*m_server, company, worker("LB-801", "Hasib", "Morshed", "Electrician", 10, "Available"));
    QCOMPARE(m_server->postJson("api/deployments", {{"labour_id", labour}, {"client_id", client}, {"site_id", 1},
                                                    {"start_date", "2026-01-01"}, {"agreed_hourly_rate", 10.0},
                                                    {"agreed_ot_rate", 12.5}, {"shift_type", "Day Shift"}, {"notes", ""}},
                                 company.dataId).status, 200);
    // The reply to the post above is checked for its status alone, so the id is read from the
    // list. The company is new, which makes the first deployment the one just posted.
    const qint64 deployment = m_server->get("api/deployments?dataid=" + company.dataId).array().first().toObject().value("id").toInteger();
    // Two days of 8 hours at 10.000 make the subtotal of 160.000. Both days are counted from the
    // current date, so they are in the past or today whenever the test runs.
    for (int day : {-1, 0}) {
        QCOMPARE(m_server->postJson("api/timesheets", {{"deployment_id", deployment}, {"work_date", QDate::currentDate().addDays(day).toString(Qt::ISODate)},
                                                       {"regular_hours", 8}, {"overtime_hours", 0}}, company.dataId).status, 200);
    }
    useSession(m_server->baseUrl(), company.dataId);

    auto *screen = new InvoicesScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QCOMPARE(screen->model()->rowCount(), 0);
    // An empty string means success; otherwise the function returns the reason. The row count is
    // read straight afterwards, so the table has to be up to date by the time the coroutine ends.
    QCOMPARE(QCoro::waitFor(screen->generateInvoices()), QString());
    QCOMPARE(messageText(screen), "1 invoice for 2 timesheet entries");
    QCOMPARE(screen->model()->rowCount(), 1);
    const Invoice invoice = screen->model()->at(0);
    QCOMPARE(invoice.client_name, "Sohar Port Builders");
    QCOMPARE(screen->figureStrip()->value(0), "168.00 OMR");
    QCOMPARE(screen->figureStrip()->value(1), "168.00 OMR");
    // A second run finds nothing left to bill. That is not a failure, so the result is empty
    // again, and the row count below shows that no entry was billed twice.
    QCOMPARE(QCoro::waitFor(screen->generateInvoices()), QString());
    QCOMPARE(messageText(screen), "All current timesheets up to today have been billed.");
    QCOMPARE(screen->model()->rowCount(), 1);

    // The preview's print: the tax invoice as a PDF, its totals read back.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(InvoicePdf::suggestedName(invoice));
    QCOMPARE(screen->printInvoice(invoice, pdf), QString());
    QCOMPARE(messageText(screen), "Printed VAT Tax Invoice " + invoice.invoice_no + " to " + invoice.invoice_no + ".pdf");
    // pdftotext is an optional outside program. Without it the test warns and skips the check of
    // the PDF's text, while the result of printing has been checked already.
    const QString reader = QStandardPaths::findExecutable("pdftotext");
    if (reader.isEmpty()) {
        QWARN("pdftotext (poppler-utils) is not installed: the PDF's text is not checked");
    } else {
        QProcess text;
        text.start(reader, {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        // The -layout option pads the columns with blanks. simplified() reduces each run of blanks
        // and line breaks to one, so a label and its amount can be found as one piece of text.
        const QString shown = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const QString &expected : QStringList{"Test Agency LLC", "Tax Invoice: " + invoice.invoice_no, "Billed To: Sohar Port Builders",
                                        "Manpower Hours Subtotal: 160.00 OMR", "Value Added Tax (5% VAT): 8.00 OMR",
                                        "Grand Total Payable: 168.00 OMR", "Outstanding Balance Due: 168.00 OMR"})
            QVERIFY2(shown.contains(expected), qPrintable(expected + " not in: " + shown));
    }
    // The folder does not exist, so the file cannot be created, and the caller must get a reason
    // back instead of an empty string.
    QVERIFY(!screen->printInvoice(invoice, dir.filePath("no/such/folder/x.pdf")).isEmpty());

    // A receipt of 100.000: every screen shows 68.000 owed.
    QCOMPARE(m_server->postJson("api/accounting/receipts", {{"client_id", client}, {"client_name", "Sohar Port Builders"}, {"amount", 100.0},
                                                            {"payment_method", "Cash"}, {"reference_no", ""}, {"notes", ""}},
                                company.dataId).status, 200);
    // The screens are built after the receipt was posted, so their first load already includes it.
    // The invoice screen opened earlier still holds the figures from before.
    auto *invoices = new InvoicesScreen;
    auto invoicesWindow = host(invoices);
    auto *clients = new ClientsScreen;
    auto clientsWindow = host(clients);
    auto *dashboard = new DashboardScreen;
    auto dashboardWindow = host(dashboard);
    auto *accounting = new AccountingScreen;
    auto accountingWindow = host(accounting);
    // dashboard->figures() is null until its data has arrived. The accounting strip is tested as
    // well, because isLoading() by itself does not tell whether its sixth figure has been filled
    // in.
    QTRY_VERIFY_WITH_TIMEOUT(!invoices->isLoading() && !clients->isLoading() && dashboard->figures() && !accounting->isLoading()
                                 && accounting->summaryStrip()->value(5).endsWith("OMR"), kWaitMs);
    // The invoice total of 168.000 less the receipt of 100.000 leaves 68.000. The invoice list,
    // the client, the dashboard and the accounts must agree on that one figure.
    QCOMPARE(invoices->figureStrip()->value(1), "68.00 OMR");
    QCOMPARE(invoices->model()->at(0).status, "Partially Paid");
    QCOMPARE(clients->model()->at(0).balance_due, 68.0);
    QCOMPARE(dashboard->figures()->receivables, 68.0);
    QCOMPARE(accounting->summaryStrip()->value(5), "68.00 OMR");
}

void TestOperationsScreens::payrollDemo()
{
    useSession(m_server->baseUrl(), "cmdemo_");
    auto *screen = new PayrollScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QJsonArray rows = m_server->get("api/payroll?dataid=cmdemo_").array();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(screen->model()->rowCount(), rows.size());
    double total = 0;
    for (const QJsonValue &r : rows)
        total += r.toObject().value("net_salary").toDouble();
    FigureStrip *strip = screen->figureStrip();
    QCOMPARE(strip->value(0), "September 2026 (Monthly)");
    QCOMPARE(strip->value(1), formatNumber(total, 2) + " OMR");
    QCOMPARE(strip->value(2), "100% Compliant (Ministry Approved)");
    const QJsonObject first = rows.first().toObject();
    QCOMPARE(cell(screen, 0, 0).text, first.value("badge_no").toString());
    QCOMPARE(cell(screen, 0, 4).text, "+" + formatNumber(first.value("ot_amount").toDouble(), 2) + " OMR");
    QCOMPARE(cell(screen, 0, 8).text, first.value("status").toString());

    // The month's WPS file: one row per worker with bank details; the others
    // (every fifth demo worker) named and left out.
    int withBank = 0;
    // A worker counts as having bank details when the account is not empty. The result is the
    // number of lines expected in the file.
    for (const QJsonValue &r : rows)
        withBank += r.toObject().value("bank_account").toString().isEmpty() ? 0 : 1;
    // The demo payroll needs both kinds of worker: without the first there would be no lines to
    // check, without the second there would be nobody to ask about.
    QVERIFY(withBank > 0 && withBank < rows.size());
    QTemporaryDir dir;
    const QString path = dir.filePath("wps_salary_file.sif");
    // The user is asked first, with the workers left out named and counted; "No" writes nothing.
    QString asked;
    // exportWpsFile does not return until its question is answered, so the answer has to be
    // scheduled beforehand. The timer fires once the event loop runs, waits for the box, keeps its
    // text for the checks below and presses No.
    QTimer::singleShot(0, screen, [&asked] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(screen->exportWpsFile(path), QStringLiteral("No WPS file was written."));
    QVERIFY2(asked.startsWith(QStringLiteral("%1 worker(s) have no bank details").arg(rows.size() - withBank)), qPrintable(asked));
    QVERIFY(asked.contains("(LB-1005)"));
    QVERIFY(!QFile::exists(path));
    // Passing true leaves out the question, so no timer is needed this time. An empty result means
    // that the file was written.
    QCOMPARE(screen->exportWpsFile(path, true), QString());
    QCOMPARE(messageText(screen), QStringLiteral("Generated WPS SIF File (wps_salary_file.sif) ready for Bank Muscat. "
                                                 "%1 worker(s) without bank details left out.").arg(rows.size() - withBank));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file ends with a line break, so split() returns one empty piece after the last line, and
    // that piece is taken off the count.
    QCOMPARE(lines.size() - 1, withBank);
    // The month is written without a leading zero, so a file made in March starts with the year
    // and ",3,".
    const QByteArray prefix = QDate::currentDate().toString("yyyy,M,").toUtf8();
    QVERIFY2(lines.first().startsWith(prefix), lines.first().constData());
    // A line has 15 fields and a comma behind the last one too. Splitting at the commas gives a
    // sixteenth piece, which holds the carriage return left over from the line ending.
    QCOMPARE(lines.first().split(',').size(), 16);
    // A place that cannot be written: said, and nothing claimed.
    QVERIFY(!screen->exportWpsFile(dir.filePath("no/such/folder/x.sif"), true).isEmpty());
    QVERIFY(messageText(screen).startsWith("The WPS file was not written"));
}

// These replies separate odd data from real failures. A strange row inside a list is tolerated
// without a message, whereas a reply that is no list, or an error status, empties the table and
// shows an error.
void TestOperationsScreens::payrollScripted_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("netCells");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("failureShown");

    QTest::newRow("missing net salary")
        << 200 << QByteArray(R"([{"badge_no":"A","net_salary":120.5},{"badge_no":"B","net_salary":99},{"badge_no":"C","ot_amount":0}])")
        << QStringList{"120.50 OMR", "99.00 OMR", "0.00 OMR"} << "219.50 OMR" << false;
    // The bare 7 is no object and gives no row. The salary given as the text "10.5" is read as a
    // number, and the one given as a list counts as 0, so the total is 10.50.
    QTest::newRow("odd rows") << 200 << QByteArray(R"([7,{"badge_no":"A","net_salary":"10.5"},{"badge_no":9,"net_salary":[1]}])")
                              << QStringList{"10.50 OMR", "0.00 OMR"} << "10.50 OMR" << false;
    // An empty list is a valid run without workers. Its table and total look the same as after a
    // failure, and the missing message bar is what tells them apart.
    QTest::newRow("empty run") << 200 << QByteArray("[]") << QStringList{} << "0.00 OMR" << false;
    QTest::newRow("500") << 500 << QByteArray(R"({"error":"payroll storage unavailable"})") << QStringList{} << "0.00 OMR" << true;
    // The reply is valid JSON with status 200 but has an object on the outside, so it must be
    // reported and not taken for an empty run.
    QTest::newRow("not a list") << 200 << QByteArray(R"({"rows":[]})") << QStringList{} << "0.00 OMR" << true;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringList{} << "0.00 OMR" << true;
}

void TestOperationsScreens::payrollScripted()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, netCells);
    QFETCH(QString, total);
    QFETCH(bool, failureShown);

    // The server is declared before the window, so it is destroyed after it and stays available
    // for as long as the screen can send requests.
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    server.on("/api/payroll", ScriptableHttpServer::Response::json(body, status));
    useSession(server.baseUrl(), "cmtest_");
    auto *screen = new PayrollScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);

    QStringList shown;
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        shown.append(cell(screen, row, 6).text);
    QCOMPARE(shown, netCells);
    QCOMPARE(screen->figureStrip()->value(1), total);
    // Three rows occur in the "missing net salary" case alone. Its last row has neither payment
    // method nor status, so both cells must show the default values.
    if (!netCells.isEmpty() && netCells.size() == 3)
        QCOMPARE(cell(screen, 2, 7).text + "/" + cell(screen, 2, 8).text, "WPS Bank Transfer/Disbursed");
    MessageBar *bar = MessageBar::current(screen);
    QCOMPARE(bar != nullptr, failureShown);
    if (bar)
        QCOMPARE(bar->style(), MessageBar::Style::Error);
    const auto requests = server.requestsTo("/api/payroll");
    // Exactly one request is expected in the failing cases too, so a failed load is not repeated
    // by itself.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().query, QByteArray("dataid=cmtest_"));
}

CREWMARK_TEST_MAIN(TestOperationsScreens)
#include "tst_operations_screens.moc"
