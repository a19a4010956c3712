// The accounting, CRM and settings screens, offscreen: against the real
// crewmark-server for what the user sees after loads and posts, and against a
// scriptable server for missing endpoints, exact request bodies and lost
// connections.
#include "modules_fixture.h"

#include "root/navigator.h"
#include "root/session_switch.h"
#include "scriptable_http_server.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/login_screen.h"
#include "screens/crm/crm_screen.h"
#include "screens/finance/accounting_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/theme_tile.h"
#include "session/preferences_store.h"
#include "theme/app_theme.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/tab_page.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include "test_program.h"

using namespace modules_test;

namespace {

// A test builds a screen, hosts it in a window and drives it through fields, buttons and dialogs,
// then reads back models, cells and messages. Loads and posts run asynchronously, so their
// finished signals are counted with QSignalSpy and awaited before anything is compared. Which
// server answers depends on global::serverUrl at the time of a request: init() points it at the
// running process, and a test may switch it to m_script or to a dead port. The global session and
// the company's records on the server outlive a test, so later tests must not rely on untouched
// values.
constexpr char kGalfar[] = "Galfar Engineering & Contracting";

// Gives an address where nothing listens. Port 0 lets the system choose a free port, and closing
// the probe leaves it without a listener, so a connection is refused at once instead of timing
// out. The port is read before close(), because a closed server reports 0.
QString deadServerUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

QStringList stripValues(const AccountingScreen &screen)
{
    QStringList out;
    for (int i = 0; i < screen.summaryStrip()->count(); ++i)
        out.append(screen.summaryStrip()->value(i));
    return out;
}

Cell cell(const RecordTableModel<QJsonObject> *model, int row, int column)
{
    return model->cellAt(row, column);
}

// The first shown row whose `key` is `value`, or -1.
int rowWhere(const RecordTableModel<QJsonObject> *model, const char *key, const QString &value)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        // An absent key, or one that holds a number, reads as an empty text here. The search is
        // therefore for text fields, and an empty value would match rows that lack the key.
        if (model->at(row).value(QLatin1String(key)).toString() == value)
            return row;
    }
    return -1;
}

// No bar and a bar without text both give an empty string, so comparing with QString() checks that
// nothing is being said to the user.
QString messageText(QWidget *screen)
{
    MessageBar *bar = MessageBar::current(screen);
    return bar ? bar->text() : QString();
}

// count is the total since the spy was made, not the number of further loads: a test passes 2
// after its first post and 3 after its second. A failed check in here returns from this helper,
// not from the test that called it, but the test is still marked as failed.
template <class Screen>
void waitLoaded(Screen *screen, QSignalSpy &loads, int count = 1)
{
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= count, kWaitMs);
    QVERIFY(!screen->isLoading());
}

// The click comes back before the server has answered, so callers go on to wait for the screen's
// postFinished or sendFinished.
FormDialog *confirmDialog(FormDialog *dialog)
{
    dialog->confirmButton()->click();
    return dialog;
}

} // namespace

// One server process and one registered company serve all the tests, which Qt Test runs in the
// order declared here. Receipts, expenses and quotations posted by one test are still there for
// the next, so tests compare with counts taken at their own start. m_script is shared too, but is
// cleared before each test.
class TestFinanceScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accountingFromServer();
    void accountingReceiptAndExpensePosted();
    void accountingWithoutEndpoints();
    void accountingRequestBodies_data();
    void accountingRequestBodies();
    void accountingPostWithoutReply();
    void accountingLedgerCells_data();
    void accountingLedgerCells();

    void crmFromServerAndSend();
    void crmCells();
    void crmRequestBody();

    void settingsSaveTrims();
    void settingsRefuseAnAddressThatCannotWork();
    void settingsThemeTiles();
    void settingsLogOut();
    void settingsFromAvatarMenuAndSignOut();

private:
    std::unique_ptr<ServerProcess> m_server;
    Registration m_company;
    ScriptableHttpServer m_script;
};

// Runs once before the tests. A failure here ends the run, since without the process, the company
// or the scriptable server the tests have nothing to talk to; the server's own words are put in
// the failure message.
void TestFinanceScreens::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_company = m_server->registerCompany();
    QVERIFY2(m_company.ok(), m_company.reply.body.constData());
    // The receipt dialog opens with this client's name and posts it, so the company is given a
    // client of that name before a receipt is recorded.
    const HttpReply client = m_server->postJson("api/clients",
                                                {{"company_name", kGalfar}, {"contact_person", "Rajesh"},
                                                 {"payment_terms", "Net 30"}, {"credit_limit", 15000},
                                                 {"status", "Active"}},
                                                m_company.dataId);
    QVERIFY2(client.status == 200, client.body.constData());
    QVERIFY(m_script.listen());
}

// Tests change the session freely: they switch the server, rename the company or sign out and
// leave dataId empty. It is therefore set up again before each test, and answers and requests left
// in m_script are dropped.
void TestFinanceScreens::init()
{
    useSession(m_server->baseUrl(), m_company.dataId);
    m_script.clear();
}

// A message bar is looked for among the top-level widgets, not inside the screen. One still
// showing would reach into the next test, so it is dismissed here, also after a test that failed.
void TestFinanceScreens::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *bar = qobject_cast<MessageBar *>(w))
            bar->dismiss();
    }
}

void TestFinanceScreens::accountingFromServer()
{
    auto *screen = new AccountingScreen;
    // The spy is made before the screen is hosted, so that a load that ends early is still
    // counted.
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    // Each tester lives for one pass of the loop. Its constructor runs the checks once on the
    // loaded model, and later changes are not watched.
    for (int t = 0; t < 4; ++t)
        QAbstractItemModelTester tester(screen->model(AccountingScreen::Tab(t)),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The seven figures are the server's, each as an amount.
    const QJsonObject summary = m_server->getJson("api/accounting/summary?dataid=" + m_company.dataId).object();
    const QStringList keys = {"totalRevenue", "directWages", "operatingExpenses", "netProfit",
                              "bankBalance", "accountsReceivable", "vatPayable"};
    QStringList expected;
    for (const QString &key : keys) {
        QVERIFY2(summary.contains(key), qPrintable(key));
        expected.append(QString::number(summary.value(key).toDouble(), 'f', 2) + " OMR");
    }
    QCOMPARE(stripValues(*screen), expected);
    QVERIFY(screen->summaryStrip()->isVisible());
    QCOMPARE(screen->summaryStrip()->caption(6), "VAT Payable (5%)");

    const QJsonArray accounts = m_server->getJson("api/accounting/accounts?dataid=" + m_company.dataId).array();
    QVERIFY(!accounts.isEmpty());
    QCOMPARE(screen->model(AccountingScreen::AccountsTab)->rowCount(), accounts.size());
    const QJsonObject first = accounts.first().toObject();
    // Row 0 must be the first account the server sent, so the table keeps the server's order.
    QCOMPARE(cell(screen->model(AccountingScreen::AccountsTab), 0, 0).text, first.value("code").toString());
    QCOMPARE(cell(screen->model(AccountingScreen::AccountsTab), 0, 0).colour, AppTheme::info());
    QCOMPARE(cell(screen->model(AccountingScreen::AccountsTab), 0, 4).text,
             QString::number(first.value("current_balance").toDouble(), 'f', 2) + " OMR");
    QCOMPARE(screen->tabs()->count(), 4);
    QCOMPARE(screen->tabs()->tabText(3), "Operating Expenses");
    QCOMPARE(messageText(screen), QString());
}

// Posts a receipt and then an expense in one screen, and follows each through the reload into the
// tables. Both spies count from the start, so the second post is number 2 and the load after it
// number 3.
void TestFinanceScreens::accountingReceiptAndExpensePosted()
{
    auto *screen = new AccountingScreen;
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    QSignalSpy posts(screen, &AccountingScreen::postFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    // Value 4 is the bank balance. The server may hold data from before, so the checks after the
    // post look for a change and not for fixed totals.
    const QString bankBefore = screen->summaryStrip()->value(4);
    const int receiptsBefore = screen->model(AccountingScreen::ReceiptsTab)->rowCount();
    // A tab other than the first is chosen, because a reload that fell back to tab 0 would
    // otherwise go unnoticed.
    screen->tabs()->setCurrentIndex(AccountingScreen::ReceiptsTab);

    // The receipt dialog opens prefilled and posts as it stands.
    FormDialog *dialog = screen->_openRecordReceiptDialog();
    QCOMPARE(dialog->windowTitle(), "Record Client Payment Receipt");
    QCOMPARE(dialog->width(), 440);
    QCOMPARE(field<QLineEdit>(dialog, "Client Name")->text(), kGalfar);
    QCOMPARE(field<QLineEdit>(dialog, "Amount Received (OMR)")->text(), "1200.00");
    QCOMPARE(field<QLineEdit>(dialog, "Notes")->text(), "Partial payment for Sept timesheets");
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 1, kWaitMs);
    // Argument 1 of postFinished is the HTTP status; argument 0 is the success flag that
    // accountingPostWithoutReply() reads.
    QCOMPARE(posts.first().at(1).toInt(), 200);
    waitLoaded(screen, loads, 2);

    // After the reload: the receipt, its two ledger lines, a new bank balance, the same tab.
    QCOMPARE(screen->tabs()->currentIndex(), int(AccountingScreen::ReceiptsTab));
    auto *receipts = screen->model(AccountingScreen::ReceiptsTab);
    QCOMPARE(receipts->rowCount(), receiptsBefore + 1);
    const int r = rowWhere(receipts, "reference_no", "FT-994812");
    QVERIFY(r >= 0);
    QCOMPARE(cell(receipts, r, 2).text, kGalfar);
    QCOMPARE(cell(receipts, r, 3).text, "1200.00 OMR");
    QCOMPARE(cell(receipts, r, 3).colour, AppTheme::good());
    const QString receiptNo = receipts->at(r).value("receipt_no").toString();
    QVERIFY(!receiptNo.isEmpty());
    auto *ledger = screen->model(AccountingScreen::LedgerTab);
    QStringList debits;
    QStringList credits;
    for (int row = 0; row < ledger->rowCount(); ++row) {
        // The ledger lines of a receipt carry its number as their voucher, which picks them out
        // from the other entries.
        if (ledger->at(row).value("voucher_no").toString() == receiptNo) {
            debits.append(cell(ledger, row, 4).text);
            credits.append(cell(ledger, row, 5).text);
        }
    }
    // The order of the two lines is not part of the test, so both lists are sorted; "-" comes
    // before "1". The result says that one line debits 1200.00 and leaves credit blank, and the
    // other does the reverse.
    debits.sort();
    credits.sort();
    QCOMPARE(debits, QStringList({"-", "1200.00 OMR"}));
    QCOMPARE(credits, QStringList({"-", "1200.00 OMR"}));
    QVERIFY(screen->summaryStrip()->value(4) != bankBefore);

    // An expense under "Transport & Bus Fuel" is stored as "Transport".
    dialog = screen->_openRecordExpenseDialog();
    QCOMPARE(dialog->windowTitle(), "Record Agency Operating Expense");
    auto *category = field<QComboBox>(dialog, "Expense Category");
    QCOMPARE(category->currentText(), "Camp Rent");
    category->setCurrentIndex(category->findText("Transport & Bus Fuel"));
    // This reference is found again after the reload, which also proves that the blanks around it
    // were trimmed. The amount is left as the dialog offers it, 450.
    field<QLineEdit>(dialog, "Transaction Ref")->setText("  TRX-BUS-1 ");
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 2, kWaitMs);
    waitLoaded(screen, loads, 3);
    auto *expenses = screen->model(AccountingScreen::ExpensesTab);
    const int e = rowWhere(expenses, "reference_no", "TRX-BUS-1");
    QVERIFY(e >= 0);
    QCOMPARE(cell(expenses, e, 1).text, "Transport");
    QCOMPARE(cell(expenses, e, 1).kind, Cell::Kind::Chip);
    QCOMPARE(cell(expenses, e, 3).text, "450.00 OMR");
    QCOMPARE(cell(expenses, e, 3).colour, AppTheme::critical());
}

// A 404 does not end the load, so five requests go out although each one fails. The summary stays
// empty and the strip falls back to the demonstration figures, which is why the message is needed:
// the numbers alone would look like real ones.
void TestFinanceScreens::accountingWithoutEndpoints()
{
    global::serverUrl = m_script.baseUrl(); // nothing scripted: every request answers 404
    auto *screen = new AccountingScreen;
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    QCOMPARE(stripValues(*screen), QStringList({"12050.00 OMR", "3117.20 OMR", "1950.00 OMR", "6982.80 OMR",
                                                "48200.00 OMR", "12050.00 OMR", "573.80 OMR"}));
    for (int t = 0; t < 4; ++t)
        QCOMPARE(screen->model(AccountingScreen::Tab(t))->rowCount(), 0);
    // All five were asked, in turn; the failure is said, not only shown as empty.
    QStringList paths;
    for (const auto &request : m_script.requests())
        paths.append(QString::fromUtf8(request.target));
    // Reads name the company in the query, while posts carry it in the x-dataid header, as
    // accountingRequestBodies() checks.
    const QString q = "?dataid=" + m_company.dataId;
    QCOMPARE(paths, QStringList({"/api/accounting/summary" + q, "/api/accounting/accounts" + q,
                                 "/api/accounting/ledgers" + q, "/api/accounting/receipts" + q,
                                 "/api/accounting/expenses" + q}));
    QVERIFY2(messageText(screen).contains("404"), qPrintable(messageText(screen)));
    QCOMPARE(MessageBar::current(screen)->style(), MessageBar::Style::Error);
}

// The bodies are compared byte by byte, so the order of keys and the form of numbers count:
// "1,200.00" goes out as 1200 and " 75.5 " as 75.5. Fields a row does not name keep what the
// dialog offers, such as the expense's description.
void TestFinanceScreens::accountingRequestBodies_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("receipt with a grouping comma sends the number it writes")
        << true << "1,200.00" << QString()
        << QByteArray(R"({"client_id":1,"client_name":"Galfar Engineering & Contracting","amount":1200,)"
                      R"("payment_method":"Bank Transfer","reference_no":"FT-994812","notes":"Partial payment for Sept timesheets"})");
    QTest::newRow("expense Transport & Bus Fuel sends Transport")
        << false << " 75.5 " << "Transport & Bus Fuel"
        << QByteArray(R"({"category":"Transport","description":"Staff accommodation rent","amount":75.5,"reference_no":"TRX-10293"})");
}

// Sends one post that the server refuses and checks both ends: what went over the wire, and what
// the dialog and the screen do with the refusal.
void TestFinanceScreens::accountingRequestBodies()
{
    QFETCH(bool, receipt);
    QFETCH(QString, amount);
    QFETCH(QString, category);
    QFETCH(QByteArray, body);

    global::serverUrl = m_script.baseUrl();
    const QByteArray path = receipt ? "/api/accounting/receipts" : "/api/accounting/expenses";
    // All four lists and the summary are scripted, so the first load has no error of its own and
    // the message read at the end can come from the post alone.
    for (const QByteArray list : {"accounts", "ledgers", "receipts", "expenses"})
        m_script.on("/api/accounting/" + list, ScriptableHttpServer::Response::json("[]"));
    m_script.on("/api/accounting/summary", ScriptableHttpServer::Response::json("{}"));
    // The GETs of the same path list nothing; the POST is refused.
    m_script.on(path, QList<ScriptableHttpServer::Response>{ScriptableHttpServer::Response::json("[]"),
                      ScriptableHttpServer::Response::json(R"({"error": "field \"amount\" must be greater than 0"})", 400),
                      ScriptableHttpServer::Response::json("[]")});
    auto *screen = new AccountingScreen;
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    QSignalSpy posts(screen, &AccountingScreen::postFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);

    FormDialog *dialog = receipt ? screen->_openRecordReceiptDialog() : screen->_openRecordExpenseDialog();
    const QString amountLabel = receipt ? "Amount Received (OMR)" : "Amount (OMR)";
    field<QLineEdit>(dialog, amountLabel)->setText(amount);
    // The receipt row has no category, and its dialog is not searched for a box.
    if (!category.isEmpty()) {
        auto *box = field<QComboBox>(dialog, "Expense Category");
        box->setCurrentIndex(box->findText(category));
    }
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 1, kWaitMs);
    // Refused: the dialog is still there with what was typed.
    QTRY_VERIFY(!dialog->isBusy());
    QVERIFY(dialog->isVisible());
    // The field still holds the text with its commas or blanks; reading it as a number for the
    // body must not rewrite what was typed.
    QCOMPARE(field<QLineEdit>(dialog, amountLabel)->text(), amount);

    QList<ScriptableHttpServer::Request> sent;
    // The path also receives the GETs of the loads, so the posts are picked out. Exactly one must
    // remain: a refused post is not sent again.
    for (const auto &r : m_script.requestsTo(path)) {
        if (r.method == "POST")
            sent.append(r);
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].body, body);
    QCOMPARE(sent[0].header("x-dataid"), m_company.dataId.toUtf8());
    QCOMPARE(sent[0].header("content-type"), QByteArray("application/json"));
    // A post the server refuses still reloads, and says why.
    waitLoaded(screen, loads, 2);
    QVERIFY2(messageText(screen).contains("400"), qPrintable(messageText(screen)));
}

// The screen loads from the real server, and the address is changed to a dead one just before the
// post. The lists are thus filled when the connection is lost, and the test can tell whether they
// were kept.
void TestFinanceScreens::accountingPostWithoutReply()
{
    auto *screen = new AccountingScreen;
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    QSignalSpy posts(screen, &AccountingScreen::postFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    const int receipts = screen->model(AccountingScreen::ReceiptsTab)->rowCount();

    global::serverUrl = deadServerUrl();
    FormDialog *dialog = screen->_openRecordReceiptDialog();
    field<QLineEdit>(dialog, "Notes")->setText("kept when the post fails");
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 1, kWaitMs);
    QCOMPARE(posts.first().at(0).toBool(), false);
    // The dialog is back with what was typed.
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(field<QLineEdit>(dialog, "Notes")->text(), "kept when the post fails");
    // No reload: the lists stay as they were, and the reason is shown.
    QTest::qWait(200);
    QCOMPARE(loads.count(), 1);
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->model(AccountingScreen::ReceiptsTab)->rowCount(), receipts);
    QVERIFY2(messageText(screen).contains("cannot be reached"), qPrintable(messageText(screen)));
}

// A ledger amount is shown when it is greater than 0, and "-" otherwise, so 0, -5, null and an
// absent key look alike. A number sent as text counts as its number, and amounts are rounded to
// two decimals: 12.345 becomes 12.35.
void TestFinanceScreens::accountingLedgerCells_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");

    QTest::newRow("debit 250") << QByteArray(R"({"debit": 250, "credit": 0})") << "250.00 OMR" << "-";
    QTest::newRow("both 0") << QByteArray(R"({"debit": 0, "credit": 0})") << "-" << "-";
    QTest::newRow("negative") << QByteArray(R"({"debit": -5, "credit": 12.345})") << "-" << "12.35 OMR";
    QTest::newRow("absent and null") << QByteArray(R"({"credit": null})") << "-" << "-";
    QTest::newRow("number as text") << QByteArray(R"({"debit": "80.5"})") << "80.50 OMR" << "-";
}

void TestFinanceScreens::accountingLedgerCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, debit);
    QFETCH(QString, credit);

    global::serverUrl = m_script.baseUrl();
    // Just the ledgers are scripted. The summary and the accounts are asked first and answer 404,
    // which does not keep the load from reaching this list.
    m_script.on("/api/accounting/ledgers", ScriptableHttpServer::Response::json("[" + entry + "]"));
    auto *screen = new AccountingScreen;
    QSignalSpy loads(screen, &AccountingScreen::loadFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    auto *ledger = screen->model(AccountingScreen::LedgerTab);
    QCOMPARE(ledger->rowCount(), 1);
    QCOMPARE(cell(ledger, 0, 0).text, QString()); // absent text shows empty
    QCOMPARE(cell(ledger, 0, 4).text, debit);
    QCOMPARE(cell(ledger, 0, 5).text, credit);
    // The colours are checked where there is an amount; the dash's colour is left open.
    if (debit != "-")
        QCOMPARE(cell(ledger, 0, 4).colour, AppTheme::good());
    if (credit != "-")
        QCOMPARE(cell(ledger, 0, 5).colour, AppTheme::critical());
}

// Goes through the quotation dialog twice, first without a client and then with one, and looks for
// the new row after the reload.
void TestFinanceScreens::crmFromServerAndSend()
{
    auto *screen = new CrmScreen;
    QSignalSpy loads(screen, &CrmScreen::loadFinished);
    QSignalSpy sends(screen, &CrmScreen::sendFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    // Unlike the testers in accountingFromServer(), this one lives until the test ends, so it also
    // watches the model while the reload replaces its rows.
    QAbstractItemModelTester tester(screen->model(CrmScreen::QuotationsTab),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int before = screen->model(CrmScreen::QuotationsTab)->rowCount();
    const QJsonArray agents = m_server->getJson("api/crm/salespersons?dataid=" + m_company.dataId).array();
    QCOMPARE(screen->model(CrmScreen::SalesTeamTab)->rowCount(), agents.size());
    QCOMPARE(screen->tabs()->tabText(1), "Sales Team & Commission Leaderboard");
    // The second tab is chosen although the new row goes to the first, to see that the reload does
    // not move the user.
    screen->tabs()->setCurrentIndex(CrmScreen::SalesTeamTab);

    FormDialog *dialog = screen->_openCreateQuoteDialog();
    QCOMPARE(dialog->width(), 480);
    QCOMPARE(field<QLineEdit>(dialog, "Trade / Craft Demanded *")->text(), "Certified Electricians");
    QCOMPARE(field<QLineEdit>(dialog, "Offered Billing Rate (OMR/h)")->text(), "4.50");
    // Without a client nothing is sent and the dialog stays, saying why.
    dialog->confirmButton()->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->failureText(), "Client Contractor is required.");
    // Gives a request that slipped out time to finish. Together with the count of 1 after the
    // second click, this shows that the refused click sent nothing.
    QTest::qWait(100);
    QCOMPARE(sends.count(), 0);

    field<QLineEdit>(dialog, "Client Contractor *")->setText("  Sohar Port Works ");
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 1, kWaitMs);
    QCOMPARE(sends.first().at(1).toInt(), 200);
    waitLoaded(screen, loads, 2);
    QCOMPARE(screen->tabs()->currentIndex(), int(CrmScreen::SalesTeamTab));
    auto *quotes = screen->model(CrmScreen::QuotationsTab);
    QCOMPARE(quotes->rowCount(), before + 1);
    const int row = rowWhere(quotes, "client_name", "Sohar Port Works");
    QVERIFY(row >= 0);
    // These follow from the dialog's starting values: 10 workers at 4.50 give 10 x 4.50 x 624 =
    // 28080. The rate is shown with two decimals and the contract value with none.
    QCOMPARE(cell(quotes, row, 3).text, "10 Workers");
    QCOMPARE(cell(quotes, row, 4).text, "4.50 OMR/h");
    QCOMPARE(cell(quotes, row, 5).text, "28080 OMR");
    QCOMPARE(cell(quotes, row, 6).text, "Fahad Al-Qurmazi");
    QVERIFY(!cell(quotes, row, 0).text.isEmpty()); // the server numbers it
}

// Records with missing fields must still fill their cells. Q-1 has no numbers and no stage, Q-2
// has them all, and Q-3 has a stage other than the signed one.
void TestFinanceScreens::crmCells()
{
    global::serverUrl = m_script.baseUrl();
    m_script.on("/api/crm/quotations",
                ScriptableHttpServer::Response::json(
                    R"([{"quote_no": "Q-1", "client_name": "Acme", "contact_person": "Ali", "mobile": "+968 1"},
                        {"quote_no": "Q-2", "headcount_requested": 12, "offered_hourly_rate": 5, "stage": "Contract Signed",
                         "estimated_contract_value": 37440.4},
                        {"quote_no": "Q-3", "stage": "Negotiation"}])"));
    m_script.on("/api/crm/salespersons", ScriptableHttpServer::Response::json(R"([{"name": "Priya", "email": "p@x.om"}])"));
    auto *screen = new CrmScreen;
    QSignalSpy loads(screen, &CrmScreen::loadFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);
    auto *quotes = screen->model(CrmScreen::QuotationsTab);
    QCOMPARE(quotes->rowCount(), 3);
    QCOMPARE(cell(quotes, 0, 1).text, "Acme");
    QCOMPARE(cell(quotes, 0, 1).secondLine, "Ali • +968 1");
    // The cells' fallbacks for absent fields: 10 workers, a rate of 3.50 and a value of 0. The
    // rate differs from the 4.50 that a new quotation starts with, so the two must not be mixed
    // up.
    QCOMPARE(cell(quotes, 0, 3).text, "10 Workers");
    QCOMPARE(cell(quotes, 0, 4).text, "3.50 OMR/h");
    QCOMPARE(cell(quotes, 0, 5).text, "0 OMR");
    QCOMPARE(cell(quotes, 0, 7).text, "Quotation Sent");
    QCOMPARE(cell(quotes, 0, 7).chipStyle, ChipStyle::tinted(AppTheme::info()));
    QCOMPARE(cell(quotes, 1, 3).text, "12 Workers");
    // 37440.4 loses its fraction, since contract values are shown in whole units.
    QCOMPARE(cell(quotes, 1, 5).text, "37440 OMR");
    // "Contract Signed" gets the good colour. The absent stage above and "Negotiation" below share
    // the info colour.
    QCOMPARE(cell(quotes, 1, 7).chipStyle, ChipStyle::tinted(AppTheme::good()));
    QCOMPARE(cell(quotes, 2, 7).text, "Negotiation");
    QCOMPARE(cell(quotes, 2, 7).chipStyle, ChipStyle::tinted(AppTheme::info()));

    auto *team = screen->model(CrmScreen::SalesTeamTab);
    // The scripted person has just a name and an e-mail, so these are fallbacks as well: 2.0
    // percent, a figure of 20000, 0.00 and "Active".
    QCOMPARE(cell(team, 0, 2).text, "2.0% of billed hours");
    QCOMPARE(cell(team, 0, 3).text, "20000 OMR");
    QCOMPARE(cell(team, 0, 4).text, "0.00 OMR");
    QCOMPARE(cell(team, 0, 6).text, "Active");
    QCOMPARE(cell(team, 0, 6).chipStyle, ChipStyle::tinted(AppTheme::good()));
}

void TestFinanceScreens::crmRequestBody()
{
    global::serverUrl = m_script.baseUrl();
    // One answer serves the GETs and the POST on this path alike. A 200 is enough for the send to
    // count as done and for the reload to follow.
    m_script.on("/api/crm/quotations", ScriptableHttpServer::Response::json("[]"));
    m_script.on("/api/crm/salespersons", ScriptableHttpServer::Response::json("[]"));
    auto *screen = new CrmScreen;
    QSignalSpy loads(screen, &CrmScreen::loadFinished);
    QSignalSpy sends(screen, &CrmScreen::sendFinished);
    auto window = host(screen);
    waitLoaded(screen, loads);

    FormDialog *dialog = screen->_openCreateQuoteDialog();
    field<QLineEdit>(dialog, "Client Contractor *")->setText("Galfar");
    field<QLineEdit>(dialog, "Headcount Needed")->setText("25");
    field<QLineEdit>(dialog, "Offered Billing Rate (OMR/h)")->setText("3.75");
    confirmDialog(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 1, kWaitMs);
    waitLoaded(screen, loads, 2);
    // The exact text matters here: headcount and rate are typed as text but go out as numbers, and
    // the estimate is worked out from them, 25 x 3.75 x 624 = 58500. Untouched contact fields go
    // out as empty texts, not left out.
    QList<QByteArray> bodies;
    for (const auto &r : m_script.requestsTo("/api/crm/quotations")) {
        if (r.method == "POST")
            bodies.append(r.body);
    }
    QCOMPARE(bodies, QList<QByteArray>{QByteArray(
                         R"({"client_name":"Galfar","contact_person":"","mobile":"","trade_requested":"Certified Electricians",)"
                         R"("headcount_requested":25,"offered_hourly_rate":3.75,"estimated_contract_value":58500,)"
                         R"("salesperson_name":"Fahad Al-Qurmazi"})")});
}

// Saving is followed into three places: the session in global, the preferences store, and the
// currency on a screen opened afterwards. The server's address already ends with its slash, so it
// must come through unchanged.
void TestFinanceScreens::settingsSaveTrims()
{
    // Both are set before the screen is built, because it shows them. "cmtest_" is not the
    // registered company, so no server data can be loaded until dataId is put back further down.
    global::accessCode = "1234";
    global::dataId = "cmtest_";
    auto *screen = new SettingsScreen;
    auto window = host(screen);
    QCOMPARE(screen->businessNameField()->text(), "Test Agency LLC");
    QCOMPARE(screen->currencyField()->text(), "OMR");
    QCOMPARE(screen->accessCodeField()->echoMode(), QLineEdit::Password);
    QCOMPARE(screen->serverUrlField()->text(), m_server->baseUrl());
    QCOMPARE(labelTexts(screen, "companyCode"), QStringList({"Company Code: cmtest_"}));

    screen->businessNameField()->setText("  Acme Manpower LLC  ");
    screen->currencyField()->setText(" SAR ");
    screen->accessCodeField()->setText(" 9911");
    QSignalSpy saved(screen, &SettingsScreen::saved);
    screen->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWaitMs);
    QCOMPARE(messageText(screen), "✓ Settings saved successfully.");
    QCOMPARE(global::userCompany, "Acme Manpower LLC");
    QCOMPARE(global::currencyCode, "SAR");
    QCOMPARE(global::accessCode, "9911");
    QCOMPARE(global::serverUrl, m_server->baseUrl());
    PreferencesStore store;
    QString error;
    QVERIFY2(store.open(&error), qPrintable(error));
    // The optional stays empty when the key was not stored, so a missing entry fails the
    // comparison below as an empty text.
    std::optional<QString> company;
    QVERIFY(store.readText("usercompany", &company, &error));
    QCOMPARE(company.value_or(QString()), "Acme Manpower LLC");
    window.reset();

    // Every amount shown afterwards carries the new currency.
    global::dataId = m_company.dataId;
    auto *accounting = new AccountingScreen;
    QSignalSpy loads(accounting, &AccountingScreen::loadFinished);
    auto window2 = host(accounting);
    waitLoaded(accounting, loads);
    QVERIFY2(accounting->summaryStrip()->value(0).endsWith(" SAR"), qPrintable(accounting->summaryStrip()->value(0)));
}

// Two fields are wrong and one is right. The right one must not be taken either: the settings are
// applied together or not at all. The same screen is then corrected and saved, which shows that
// the old messages go away.
void TestFinanceScreens::settingsRefuseAnAddressThatCannotWork()
{
    global::currencyCode = "OMR";
    global::serverUrl = m_server->baseUrl();
    auto *screen = new SettingsScreen;
    auto window = host(screen);
    screen->serverUrlField()->setText("htp//wrong server");
    screen->currencyField()->setText("  ");
    screen->businessNameField()->setText("Renamed LLC");
    QSignalSpy saved(screen, &SettingsScreen::saved);
    // waitFor() runs the coroutine to its end, so the results can be compared at once, without the
    // waiting that a click on the button needs.
    QCoro::waitFor(screen->_saveSettings());
    // Refused beside each field; nothing taken, nothing saved.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(screen->serverUrlProblem(), "An address holds no blanks.");
    QCOMPARE(screen->currencyProblem(), "Enter a currency code, e.g. OMR.");
    QCOMPARE(global::serverUrl, m_server->baseUrl());
    QCOMPARE(global::currencyCode, "OMR");
    QVERIFY(global::userCompany != "Renamed LLC");
    QCOMPARE(MessageBar::current(screen)->style(), MessageBar::Style::Error);

    // Mended, it saves; the closing "/" is added as before.
    QString address = m_server->baseUrl();
    // Takes off the closing slash, so that the comparison with the full address below proves it
    // was put back.
    address.chop(1);
    screen->serverUrlField()->setText(address);
    screen->currencyField()->setText("SAR");
    QCoro::waitFor(screen->_saveSettings());
    QCOMPARE(saved.count(), 1);
    QVERIFY(screen->serverUrlProblem().isEmpty());
    QVERIFY(screen->currencyProblem().isEmpty());
    QCOMPARE(global::serverUrl, m_server->baseUrl());
    // The session is shared between tests, so the currency and company name changed here are set
    // back.
    global::currencyCode = "OMR";
    global::userCompany = "Test Agency LLC";
}

// A tile's place in the list is also its theme's number, so clicking tiles[3] must set theme 3.
// The catalogue needs at least six themes for this test.
void TestFinanceScreens::settingsThemeTiles()
{
    global::themeNotifier.setValue(0);
    auto *screen = new SettingsScreen;
    auto window = host(screen, {1280, 900});
    const QList<ThemeTile *> tiles = screen->themeTiles();
    QCOMPARE(tiles.size(), themeCatalogue.size());
    QCOMPARE(tiles[0]->width(), 230);
    // Tiles flow three to a row, 12 apart, inside the 780 wide column.
    QCOMPARE(tiles[1]->x() - tiles[0]->x(), 230 + 12);
    QCOMPARE(tiles[3]->y() - tiles[0]->y(), tiles[0]->height() + 12);
    QCOMPARE(tiles[3]->x(), tiles[0]->x());

    QTest::mouseClick(tiles[3], Qt::LeftButton);
    QTRY_COMPARE(global::themeNotifier.value(), 3);
    QVERIFY(tiles[3]->isCurrent());
    QVERIFY(!tiles[0]->isCurrent());
    // The mark follows the theme wherever it is changed.
    global::themeNotifier.setValue(5);
    // No click was made this time: the tiles must listen to the notifier itself and not just to
    // their own clicks.
    QVERIFY(tiles[5]->isCurrent());
    QVERIFY(!tiles[3]->isCurrent());
    global::themeNotifier.setValue(0);
}

// The screen stands alone here, without a navigator, so signing out can be judged by its signal
// and by the emptied dataId. init() gives the next test its company back.
void TestFinanceScreens::settingsLogOut()
{
    global::userEmail = "owner@agency.example";
    auto *screen = new SettingsScreen;
    auto window = host(screen);
    QSignalSpy out(screen, &SettingsScreen::signedOut);
    screen->logoutButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(out.count(), 1, kWaitMs);
    QVERIFY(global::dataId.isEmpty());
}

// The same button inside the whole program: the settings are opened from the shell's menu, and
// signing out must replace the shell with the sign-in screen.
void TestFinanceScreens::settingsFromAvatarMenuAndSignOut()
{
    global::userEmail = "owner@agency.example";
    Navigator nav;
    // This object ties the navigator to the session, so that signing out changes the screen;
    // settingsLogOut() has none and sees just the signal.
    new SessionSwitch(&nav);
    auto *shell = new MainShell;
    nav.push(shell);
    nav.resize(1280, 720);
    nav.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nav));

    shell->_onMenuChoice("settings"); // "Agency Settings"
    auto *settings = qobject_cast<SettingsScreen *>(shell->currentModuleScreen());
    QVERIFY(settings);
    QCOMPARE(shell->selectedIndex(), 10);
    settings->logoutButton()->click();
    // nav.top() is asked anew on each try, because the change comes some time after the click. The
    // shell is no longer on the stack by then, so neither it nor settings is used from here on.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(nav.top()), kWaitMs);
    QCOMPARE(nav.depth(), 1); // no way back
    QVERIFY(global::dataId.isEmpty());
}

CREWMARK_TEST_MAIN(TestFinanceScreens)
#include "tst_finance_screens.moc"
