// The real program: Varnel_Crewmark loading data/libapp.so, pointed by its saved
// settings at a real crewmark-server with the demo agency, driven through the
// scripted tour that scripts/screenshots uses (commands on standard input,
// answers on standard output).

#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include "test_program.h"

namespace {

constexpr int kWaitMs = 90000;

} // namespace

class TestLauncherTour : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tour_data();
    void tour();
    void moneyLoop();
    void timeOfTheLastOpen();
    void signOut();
    void quitEndsTheProgram();
    void cleanupTestCase();

private:
    QString ask(const QString &command);
    QString nextLine();

    std::unique_ptr<ServerProcess> m_server;
    QTemporaryDir m_home;
    QProcess m_client;
};

void TestLauncherTour::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));

    // A user of its own: saved settings that name the test server.
    QVERIFY(m_home.isValid());
    const QString settingsDir = m_home.filePath(QStringLiteral("data/Varnel/Varnel Crewmark"));
    QVERIFY(QDir().mkpath(settingsDir));
    QFile preferences(settingsDir + QStringLiteral("/preferences.json"));
    QVERIFY(preferences.open(QIODevice::WriteOnly));
    preferences.write(QStringLiteral("{\"server\": \"%1\"}\n").arg(m_server->baseUrl()).toUtf8());
    preferences.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_client.setProcessEnvironment(env);
    m_client.setProcessChannelMode(QProcess::SeparateChannels);
    m_client.setProgram(qEnvironmentVariable("CREWMARK_BIN_DIR") + QStringLiteral("/Varnel_Crewmark"));
    m_client.setArguments({QStringLiteral("--tour")});
    m_client.start();
    QVERIFY2(m_client.waitForStarted(kWaitMs), qPrintable(m_client.errorString()));
    QCOMPARE(nextLine(), QStringLiteral("ready"));
}

void TestLauncherTour::cleanupTestCase()
{
    if (m_client.state() != QProcess::NotRunning) {
        m_client.kill();
        m_client.waitForFinished(kWaitMs);
    }
    m_server.reset();
}

QString TestLauncherTour::nextLine()
{
    if (!QTest::qWaitFor([this] { return m_client.canReadLine() || m_client.state() == QProcess::NotRunning; }, kWaitMs)
        || !m_client.canReadLine())
        return QStringLiteral("(no answer; standard error: %1)").arg(QString::fromLocal8Bit(m_client.readAllStandardError()));
    return QString::fromUtf8(m_client.readLine()).trimmed();
}

QString TestLauncherTour::ask(const QString &command)
{
    m_client.write((command + u'\n').toUtf8());
    return nextLine();
}

// One conversation, in order: each row's command is sent after the row before.
void TestLauncherTour::tour_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::newRow("open before sign-in") << "open Workforce" << "error open: not signed in";
    QTest::newRow("screen before sign-in") << "screen" << "ok screen login";
    QTest::newRow("sign-out before sign-in") << "signout" << "error signout: not signed in";
    QTest::newRow("time of an open before any") << "shown" << "error shown: no module was opened";
    QTest::newRow("wrong password") << "signin demo@varnel-crewmark.om not-the-password"
                                    << "error signin: Invalid email or password";
    QTest::newRow("sign-in") << "signin demo@varnel-crewmark.om crewmark-demo" << "ok signin";
    QTest::newRow("screen signed in") << "screen" << "ok screen shell";
    QTest::newRow("worker elsewhere") << "add-worker LB-T1 Imran Saleem"
                                      << "error add-worker: the Workforce module is not shown";
    QTest::newRow("workforce") << "open Workforce" << "ok open";
    QTest::newRow("a demo worker") << "find Hasib" << "ok find";
    QTest::newRow("worker with a name short") << "add-worker LB-T1 Imran" << "error add-worker: unknown command or wrong number of words";
    QTest::newRow("new worker") << "add-worker LB-T1 Imran Saleem" << "ok add-worker";
    QTest::newRow("read back") << "open Workforce" << "ok open";
    QTest::newRow("new worker listed") << "find LB-T1" << "ok find";
    QTest::newRow("badge taken") << "add-worker LB-T1 Imran Saleem" << "error add-worker: ";
    QTest::newRow("module by label") << "open Visa Radar" << "ok open";
    QTest::newRow("label in other case") << "open wps payroll" << "ok open";
    QTest::newRow("unknown module") << "open Payroll Office" << "error open: no module is called Payroll Office";
    QTest::newRow("preview elsewhere") << "preview" << "error preview: the Invoices module is not shown";
    QTest::newRow("invoices") << "open Invoices" << "ok open";
    QTest::newRow("preview") << "preview" << "ok preview";
    QTest::newRow("next module over the preview") << "open Accounting" << "ok open";
    QTest::newRow("team elsewhere") << "team" << "error team: the Settings module of an owner is not shown";
    QTest::newRow("settings") << "open Settings" << "ok open";
    QTest::newRow("team and its changes") << "team changes" << "ok team";
    QTest::newRow("theme out of range") << "theme 9" << "error theme: a theme is a number from 0 to 8";
    QTest::newRow("light theme") << "theme 8" << "ok theme";
    QTest::newRow("unknown command") << "dance" << "error dance: unknown command or wrong number of words";
}

void TestLauncherTour::tour()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    const QString got = ask(command);
    // An answer that ends in ": " is the start of a message the server words.
    if (answer.endsWith(QStringLiteral(": ")))
        QVERIFY2(got.startsWith(answer) && got.size() > answer.size(), qPrintable(got));
    else
        QCOMPARE(got, answer);
}

// The money loop through the tour: a day's hours, the invoices, the printed
// invoice and the WPS file, each answered with what really happened.
void TestLauncherTour::moneyLoop()
{
    QCOMPARE(ask(QStringLiteral("open Timesheets")), QStringLiteral("ok open"));
    QCOMPARE(ask(QStringLiteral("loghours")), QStringLiteral("ok loghours ✓ Timesheet entry logged and approved."));
    QCOMPARE(ask(QStringLiteral("open Invoices")), QStringLiteral("ok open"));
    const QString generated = ask(QStringLiteral("generate"));
    QVERIFY2(QRegularExpression(QStringLiteral("^ok generate [1-9]\\d* invoices? for [1-9]\\d* timesheet entr(y|ies)$")).match(generated).hasMatch(),
             qPrintable(generated));
    QCOMPARE(ask(QStringLiteral("generate")), QStringLiteral("ok generate All current timesheets up to today have been billed."));

    const QString pdf = m_home.filePath(QStringLiteral("invoice.pdf"));
    const QString printed = ask(QStringLiteral("print-invoice ") + pdf);
    QVERIFY2(printed.startsWith(QStringLiteral("ok print-invoice Printed VAT Tax Invoice INV-")) && printed.endsWith(QStringLiteral(" to invoice.pdf")),
             qPrintable(printed));
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    QVERIFY(pdfFile.read(5) == "%PDF-");

    QCOMPARE(ask(QStringLiteral("open WPS Payroll")), QStringLiteral("ok open"));
    const QString sif = m_home.filePath(QStringLiteral("wps.sif"));
    const QString exported = ask(QStringLiteral("export-wps ") + sif);
    QVERIFY2(exported.startsWith(QStringLiteral("ok export-wps Generated WPS SIF File (wps.sif) ready for Bank Muscat.")), qPrintable(exported));
    QFile sifFile(sif);
    QVERIFY(sifFile.open(QIODevice::ReadOnly));
    QVERIFY(sifFile.size() > 0);
    QCOMPARE(ask(QStringLiteral("export-wps")), QStringLiteral("error export-wps: unknown command or wrong number of words"));
}

// After the conversation's last open: its time from the click to its data drawn.
void TestLauncherTour::timeOfTheLastOpen()
{
    const QString answer = ask(QStringLiteral("shown"));
    QVERIFY2(QRegularExpression(QStringLiteral("^ok shown \\d+$")).match(answer).hasMatch(), qPrintable(answer));
}

void TestLauncherTour::signOut()
{
    QCOMPARE(ask(QStringLiteral("signout")), QStringLiteral("ok signout"));
    QCOMPARE(ask(QStringLiteral("screen")), QStringLiteral("ok screen login"));
}

void TestLauncherTour::quitEndsTheProgram()
{
    QCOMPARE(ask(QStringLiteral("quit")), QStringLiteral("ok quit"));
    // Waiting for the answer runs the event loop, which may already have
    // seen the program end (waitForFinished then returns false at once).
    QVERIFY(m_client.state() == QProcess::NotRunning || m_client.waitForFinished(kWaitMs));
    QCOMPARE(m_client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client.exitCode(), 0);
}

CREWMARK_TEST_GUILESS_MAIN(TestLauncherTour)
#include "tst_e2e_launcher_tour.moc"
