// The frame every module screen stands on: only the newest load shows its
// answer, failures are shown with their reason, and a failed save keeps what
// the user typed. Driven against a scriptable HTTP server.
#include "modules_fixture.h"
#include "scriptable_http_server.h"

#include "api/api_failure.h"
#include "net/http_client.h"
#include "screens/finance/accounting_screen.h"
#include "screens/operations/deployments_screen.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include "test_program.h"

using namespace modules_test;

namespace {

// A page whose load waits `delayMs` and then shows `value`.
class DelayedPage : public ModulePage {
public:
    DelayedPage() : ModulePage(QStringLiteral("Delayed")) {}

    // The arguments are taken by value because the coroutine reads them after its first
    // suspension; a reference could be dangling by then. The body runs on the spot up to the
    // co_await, so the page already counts as loading when the call returns.
    QCoro::Task<> load(int delayMs, QString value)
    {
        // The ticket has to be taken before the wait. A later beginLoad() on the same page, or the
        // page's destruction, turns it false, and that is all this coroutine has to go by when it
        // wakes.
        const LoadTicket ticket = beginLoad();
        // A local of the coroutine, not a child of the page, so it still fires and wakes the
        // coroutine after the page is deleted.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
        // This must come before any member is touched, since `this` may no longer exist. Leaving
        // here also skips endLoad(), so a dropped load neither ends the newer load's busy state
        // nor counts as finished.
        if (!ticket)
            co_return;
        shown = value;
        endLoad(ticket);
    }

    QString shown;
};

// Gives an address where connections are refused at once, so tests need not wait for a time limit.
// Port 0 lets the system pick a free port, and closing the probe leaves nobody listening on it.
// The port differs from run to run, so expected texts either stop before the address or are built
// from it.
QString deadServerUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// Gives an empty string when no bar is up, so a missing message fails the comparison instead of
// dereferencing null.
QString messageText(QWidget *screen)
{
    MessageBar *bar = MessageBar::current(screen);
    return bar ? bar->text() : QString();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// it is named after. The session and server address are global and outlive a test, so each test
// that opens a screen calls useSession() before creating it.
class TestScreenFrame : public QObject {
    Q_OBJECT
private slots:
    void failureDescribesTheReply_data();
    void failureDescribesTheReply();
    void olderLoadNeverOverwritesNewer();
    void pageGoneWhileLoading();
    void failedLoadSaysWhy_data();
    void failedLoadSaysWhy();
    void failedSaveReopensDialogWithTypedValues();
    void completedSaveClosesDialog();
    void silentServerSaveStaysBusyThenTimesOut();
    void failedLoadStaysSaidUntilALoadSucceeds();
    void exampleFiguresSaySo_data();
    void exampleFiguresSaySo();
    void mobiliseWithoutWorkersListSaysWhy();
};

void TestScreenFrame::failureDescribesTheReply_data()
{
    QTest::addColumn<bool>("replied");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");

    // An empty `expected` stands for "not a failure". In the other rows SERVER is a placeholder
    // that the test replaces with the address in use.
    QTest::newRow("ok") << true << false << 200 << QByteArray("[]") << QString() << QString();
    QTest::newRow("refused") << false << false << 0 << QByteArray() << "Connection refused"
                             << "The server cannot be reached at SERVER (Connection refused).";
    // The time limit has its own sentence: the raw error text of this row must not show up in the
    // result, unlike in the refused row.
    QTest::newRow("time limit") << false << true << 0 << QByteArray() << "no reply within 4000 ms"
                                << "The server did not answer in time.";
    QTest::newRow("error text") << true << false << 401 << QByteArray(R"({"error":"Unknown company"})") << QString()
                                << "The server answered 401: Unknown company.";
    QTest::newRow("message text") << true << false << 409 << QByteArray(R"({"success":false,"message":"Email already registered."})")
                                  << QString() << "The server answered 409: Email already registered.";
    // A body that cannot be parsed leaves only the status in the sentence; the HTML is not shown
    // to the user.
    QTest::newRow("no JSON body") << true << false << 502 << QByteArray("<html>Bad gateway</html>") << QString()
                                  << "The server answered 502.";
}

void TestScreenFrame::failureDescribesTheReply()
{
    QFETCH(bool, replied);
    QFETCH(bool, timedOut);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, expected);

    net::HttpReply reply;
    reply.replied = replied;
    reply.timedOut = timedOut;
    reply.status = status;
    // Set for every row, the HTML one included, so that row shows that a body is not taken for
    // JSON on the strength of its header.
    reply.contentType = "application/json";
    reply.body = body;
    reply.error = error;
    // "cannot be reached" names the address the call went to.
    global::serverUrl = QStringLiteral("http://10.0.0.5:8470/");
    const ApiFailure failure = ApiFailure::fromReply(reply);
    QCOMPARE(failure.failed(), !expected.isEmpty());
    QCOMPARE(failure.describe(), QString(expected).replace(QStringLiteral("SERVER"), global::serverUrl));
}

void TestScreenFrame::olderLoadNeverOverwritesNewer()
{
    auto *owned = new DelayedPage;
    auto window = host(owned);
    DelayedPage &page = *owned;
    QSignalSpy finished(&page, &ModulePage::loadFinished);

    // The callback is empty because the outcome is read from the page itself. This load is due
    // after 400 ms, the next one after 20 ms, so the answers arrive in the reverse of the order
    // they were asked for.
    QCoro::connect(page.load(400, QStringLiteral("older")), &page, [] {});
    QVERIFY(page.isLoading());
    QCoro::connect(page.load(20, QStringLiteral("newer")), &page, [] {});

    QTRY_COMPARE(page.shown, QStringLiteral("newer"));
    // The older timer is still running here, yet the page is no longer busy: only the newest load
    // decides that.
    QVERIFY(!page.isLoading());
    // The older answer arrives later and is dropped.
    QTest::qWait(600);
    QCOMPARE(page.shown, QStringLiteral("newer"));
    // Two loads were started but one finish is reported, as the dropped one never reaches
    // endLoad().
    QCOMPARE(finished.count(), 1);

    // A reload started while one runs shows only its own answer.
    QCoro::connect(page.load(20, QStringLiteral("first reload")), &page, [] {});
    QCoro::connect(page.load(200, QStringLiteral("second reload")), &page, [] {});
    // 100 ms lies between the two answers: the first reload came due at 20 ms and was dropped, the
    // second is due at 200 ms. The page must therefore still show the old value and still be
    // loading.
    QTest::qWait(100);
    QCOMPARE(page.shown, QStringLiteral("newer"));
    QVERIFY(page.isLoading());
    QTRY_COMPARE(page.shown, QStringLiteral("second reload"));
}

void TestScreenFrame::pageGoneWhileLoading()
{
    // Not put in a window, so the test itself can delete it in the middle of the load.
    auto *page = new DelayedPage;
    QCoro::Task<> pending = page->load(100, QStringLiteral("late"));
    delete page;
    QTest::qWait(250);   // the answer comes for a page that is gone: nothing happens
    // Being ready shows that the coroutine woke up and ran to its end through the ticket check,
    // rather than staying suspended for good.
    QVERIFY(pending.isReady());
}

void TestScreenFrame::failedLoadSaysWhy_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server down") << true << "Workers could not be loaded: The server cannot be reached";
    QTest::newRow("server error") << false << "Workers could not be loaded: The server answered 500: database is locked.";
}

void TestScreenFrame::failedLoadSaysWhy()
{
    QFETCH(bool, serverDown);
    QFETCH(QString, expected);

    ScriptableHttpServer server;
    QVERIFY(server.listen());
    // The gateway paths answer with a different status and text, so the expected message can only
    // come from this reply. "gateway closed" on screen would mean that the first reason was lost.
    server.on("/api/labours", ScriptableHttpServer::Response::json(R"({"error":"database is locked"})", 500));
    server.on("/backend/getdata.php", ScriptableHttpServer::Response::json(R"({"error":"gateway closed"})", 503));
    server.on("/getdata.php", ScriptableHttpServer::Response::json(R"({"error":"gateway closed"})", 503));
    // In the "server down" row the session points at the dead port and the scripted replies above
    // go unused.
    useSession(serverDown ? deadServerUrl() : server.baseUrl(), QStringLiteral("cmtest_"));

    auto *screen = new LaboursScreen;
    auto window = host(screen);
    // This waits for the load to end, whether it succeeded or failed.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), kWaitMs);
    QCOMPARE(screen->model()->totalCount(), 0);
    // The empty table is not left to speak for itself.
    QVERIFY2(messageText(screen).startsWith(expected), qPrintable(messageText(screen)));
    QCOMPARE(MessageBar::current(screen)->style(), MessageBar::Style::Error);
}

void TestScreenFrame::failedSaveReopensDialogWithTypedValues()
{
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    // The replies are used in order, one per request: the opening load gets the empty list, the
    // first save gets the 500, and the save sent again gets the last one.
    server.on("/api/clients", {ScriptableHttpServer::Response::json("[]"),
                               ScriptableHttpServer::Response::json(R"({"error":"disk full"})", 500),
                               ScriptableHttpServer::Response::json("[]")});
    useSession(server.baseUrl(), QStringLiteral("cmtest_"));

    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);

    // A QPointer turns null when the dialog is destroyed, which is how the tests notice that it
    // closed. A plain pointer would dangle after a successful save.
    QPointer<FormDialog> dialog = screen->_openAddClientDialog();
    field<QLineEdit>(dialog, "Company Name *")->setText(QStringLiteral("Gulf Steel LLC"));
    field<QLineEdit>(dialog, "Contact Person")->setText(QStringLiteral("R. Menon"));
    dialog->confirmButton()->click();
    // The click only starts the save, so the result has to be waited for. Testing `dialog` first
    // makes a dialog that wrongly vanished fail the wait instead of crashing it.
    QTRY_VERIFY_WITH_TIMEOUT(dialog && !dialog->isBusy(), kWaitMs);
    QVERIFY(dialog->isVisible());
    QCOMPARE(field<QLineEdit>(dialog, "Company Name *")->text(), QStringLiteral("Gulf Steel LLC"));
    QCOMPARE(field<QLineEdit>(dialog, "Contact Person")->text(), QStringLiteral("R. Menon"));
    QCOMPARE(dialog->failureText(), QStringLiteral("The client was not saved: The server answered 500: disk full."));
    // Request 0 is the opening load, so the save is at index 1.
    QCOMPARE(server.requestsTo("/api/clients").at(1).method, QByteArray("POST"));

    // Sent again, it goes through and the dialog goes away.
    dialog->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWaitMs);
}

void TestScreenFrame::completedSaveClosesDialog()
{
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    // A single reply serves every request to the path, the opening load as well as the save.
    server.on("/api/clients", ScriptableHttpServer::Response::json("[]"));
    useSession(server.baseUrl(), QStringLiteral("cmtest_"));

    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    QPointer<FormDialog> dialog = screen->_openAddClientDialog();
    field<QLineEdit>(dialog, "Company Name *")->setText(QStringLiteral("Gulf Steel LLC"));
    dialog->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWaitMs);
    // With the dialog gone, a leftover bar would mean that something was reported to the user
    // after a save that worked.
    QVERIFY(!MessageBar::current(screen));
}

void TestScreenFrame::silentServerSaveStaysBusyThenTimesOut()
{
    // The server takes the connection and never answers the save.
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    server.on("/api/clients", {ScriptableHttpServer::Response::json("[]"), ScriptableHttpServer::Response::stall()});
    useSession(server.baseUrl(), QStringLiteral("cmtest_"));

    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);

    QPointer<FormDialog> dialog = screen->_openAddClientDialog();
    field<QLineEdit>(dialog, "Company Name *")->setText(QStringLiteral("Gulf Steel LLC"));
    dialog->confirmButton()->click();
    // One load and one save make two. Waiting for the second to arrive makes sure the checks below
    // run while the save is under way.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo("/api/clients").size(), 2, kWaitMs);
    // On screen and busy; pressing again, Escape and Cancel do nothing, and
    // no second dialog can be stacked on it (it is modal).
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isBusy());
    QVERIFY(dialog->isModal());
    dialog->confirmButton()->click();
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->cancelButton()->click();
    // Gives a wrongly repeated save time to reach the server before the requests are counted
    // again.
    QTest::qWait(300);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(server.requestsTo("/api/clients").size(), 2);

    // The deadline passes: the reason in the dialog, with what was typed, and
    // nothing sent through the gateway behind the user's back.
    QTRY_VERIFY_WITH_TIMEOUT(dialog && !dialog->isBusy(), 30000);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->failureText(), QStringLiteral("The client was not saved: The server did not answer in time."));
    QCOMPARE(field<QLineEdit>(dialog, "Company Name *")->text(), QStringLiteral("Gulf Steel LLC"));
    // After a timeout nobody knows whether the server stored the client, so sending it again by
    // another route could store it twice.
    QVERIFY(server.requestsTo("/backend/getdatasid.php").isEmpty());
    QCOMPARE(screen->findChildren<FormDialog *>().size(), 1);
}

void TestScreenFrame::failedLoadStaysSaidUntilALoadSucceeds()
{
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    // The first load fails and the retry gets the second reply, a list with one client.
    server.on("/api/clients", {ScriptableHttpServer::Response::json(R"({"error":"database is locked"})", 500),
                               ScriptableHttpServer::Response::json(R"([{"id":1,"company_name":"Acme"}])")});
    server.on("/backend/getdata.php", ScriptableHttpServer::Response::json(R"({"error":"gateway closed"})", 503));
    useSession(server.baseUrl(), QStringLiteral("cmtest_"));

    auto *screen = new ClientsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    const QString said = QStringLiteral("Clients could not be loaded: The server answered 500: database is locked.");
    // The notice belongs to the page and is separate from the message bar, which goes away by
    // itself.
    QCOMPARE(screen->loadNotice(), said);
    // Past the message bar's 4 s the failure is still said, with a retry.
    QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::current(screen), 8000);
    QCOMPARE(screen->loadNotice(), said);
    QVERIFY(screen->retryButton()->isVisible());
    screen->retryButton()->click();
    // Both conditions are needed: an empty notice alone could be seen while the retry is still
    // running, and an ended load alone could be another failure.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->loadNotice().isEmpty(), kWaitMs);
}

void TestScreenFrame::exampleFiguresSaySo_data()
{
    QTest::addColumn<bool>("accounting");
    QTest::newRow("dashboard") << false;
    QTest::newRow("accounting") << true;
}

void TestScreenFrame::exampleFiguresSaySo()
{
    QFETCH(bool, accounting);
    const QString dead = deadServerUrl();
    useSession(dead, QStringLiteral("cmtest_"));
    // The two screens are different classes, so the conditional operator has no common pointer
    // type until one side is cast to the base.
    ModulePage *screen = accounting ? static_cast<ModulePage *>(new AccountingScreen) : new DashboardScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    // The text stops at the address because the reason that follows it is worded by the network
    // layer.
    const QString expected = QStringLiteral("Example figures \u2014 the server could not be reached: The server cannot be reached at ") + dead;
    QVERIFY2(screen->loadNotice().startsWith(expected), qPrintable(screen->loadNotice()));
    QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::current(screen), 8000);
    QVERIFY(screen->loadNotice().startsWith(expected));
    QVERIFY(screen->retryButton()->isVisible());
}

void TestScreenFrame::mobiliseWithoutWorkersListSaysWhy()
{
    const QString dead = deadServerUrl();
    useSession(dead, QStringLiteral("cmtest_"));
    auto *screen = new DeploymentsScreen;
    auto window = host(screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), kWaitMs);
    // The failed opening load has put up a bar of its own. It is dismissed so that the text read
    // below comes from the attempt to open the dialog.
    MessageBar::current(screen)->dismiss();
    // Without workers to choose from no dialog is made and null comes back. The reason must be in
    // the message bar by the time the call returns, as nothing waits for it here.
    QVERIFY(!screen->_openMobilizeDialog());
    const QString shown = messageText(screen);
    QVERIFY2(shown.startsWith(QStringLiteral("Workers could not be loaded: The server cannot be reached at ") + dead),
             qPrintable(shown));
    QCOMPARE(MessageBar::current(screen)->style(), MessageBar::Style::Error);
}

CREWMARK_TEST_MAIN(TestScreenFrame)
#include "tst_screen_frame.moc"
