// The real application module loaded the way the launcher loads it (QLibrary, the
// entry of app/module_api.h), without linking it: the saved settings are loaded
// before the root is built, so the first screen and the theme follow them.

#include "module_api.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "test_program.h"

namespace {

QTemporaryDir *home = nullptr;

struct ReadyState {
    int calls = 0;
    int ok = -1;
};

void onReady(void *context, int ok)
{
    auto *state = static_cast<ReadyState *>(context);
    ++state->calls;
    state->ok = ok;
}

void writePreferences(const QByteArray &json)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(folder.startsWith(home->path()));
    QVERIFY(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("preferences.json")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// The class name of the screen the root shows.
QByteArray firstScreenClass(QWidget *window)
{
    auto *root = window->findChild<QWidget *>(QStringLiteral("VarnelLabourApp"));
    if (!root)
        return {};
    auto *stack = root->findChild<QStackedWidget *>();
    return stack && stack->currentWidget() ? QByteArray(stack->currentWidget()->metaObject()->className()) : QByteArray();
}

} // namespace

class ModuleEntryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsWithTheSavedSettings_data();
    void startsWithTheSavedSettings();
    void refusesAHostOfAnotherVersion();

private:
    CrewmarkModuleEntry m_entry = nullptr;
    QLibrary m_module;
};

void ModuleEntryTest::initTestCase()
{
    m_module.setFileName(QStringLiteral(APP_MODULE));
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    m_entry = reinterpret_cast<CrewmarkModuleEntry>(m_module.resolve(CREWMARK_MODULE_ENTRY));
    QVERIFY(m_entry);
}

void ModuleEntryTest::startsWithTheSavedSettings_data()
{
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QByteArray>("screen");
    QTest::addColumn<QString>("windowColour");
    QTest::newRow("first start") << QByteArray("{}") << QByteArray("LoginScreen") << "#0a1226";
    QTest::newRow("signed in, light theme")
        << QByteArray(R"({"useremailid": "owner@agency.example", "dataid": "cmx_", "theme_index": 8})")
        << QByteArray("MainShell") << "#f1f5f9";
    QTest::newRow("e-mail without data id")
        << QByteArray(R"({"useremailid": "owner@agency.example", "theme_index": 3})") << QByteArray("LoginScreen")
        << "#09142b";
    QTest::newRow("unreadable store") << QByteArray("{broken") << QByteArray("LoginScreen") << "#0a1226";
}

void ModuleEntryTest::startsWithTheSavedSettings()
{
    QFETCH(QByteArray, preferences);
    QFETCH(QByteArray, screen);
    QFETCH(QString, windowColour);
    writePreferences(preferences);

    QWidget window;
    ReadyState state;
    CrewmarkModuleHost host{};
    host.apiVersion = CREWMARK_MODULE_API_VERSION;
    host.window = &window;
    host.dataPath = "";
    host.assetsPath = "";
    host.context = &state;
    host.ready = &onReady;
    QCOMPARE(m_entry(&host), 0);
    QTRY_COMPARE_WITH_TIMEOUT(state.calls, 1, 60000);
    QCOMPARE(state.ok, 1);
    QVERIFY(!window.isVisible()); // showing is the launcher's business
    QCOMPARE(firstScreenClass(&window), screen);
    QCOMPARE(QApplication::palette().color(QPalette::Window).name(), windowColour);
}

void ModuleEntryTest::refusesAHostOfAnotherVersion()
{
    QWidget window;
    ReadyState state;
    CrewmarkModuleHost host{};
    host.apiVersion = CREWMARK_MODULE_API_VERSION + 1;
    host.window = &window;
    host.context = &state;
    host.ready = &onReady;
    QVERIFY(m_entry(&host) != 0);
    host.apiVersion = CREWMARK_MODULE_API_VERSION;
    host.window = nullptr;
    QVERIFY(m_entry(&host) != 0);
    QCOMPARE(state.calls, 0);
}

static int runTests(int argc, char **argv)
{
    // A private home: the module's settings folder lies under it.
    QTemporaryDir dir;
    home = &dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnel Crewmark"));
    ModuleEntryTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_module_entry.moc"
