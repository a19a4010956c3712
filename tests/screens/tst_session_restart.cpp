// The signed-in session across restarts of the application, against the real
// crewmark-server, its saved settings and the Secret Service of
// scripts/test-services: a remembered session carries on, a forgotten one
// brings the login screen at the first data call, sign-out ends it on the
// server.
#include "screen_fixture.h"
#include "server_process.h"

#include "api/api_service.h"
#include "root/varnel_labour_app.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/login_screen.h"
#include "session/keychain.h"
#include "session/preferences_store.h"
#include "ui/busy_button.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QLineEdit>
#include <QTemporaryDir>
#include "test_program.h"

using namespace screen_test;

class TstSessionRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rememberedSessionCarriesOnAfterARestart();
    void forgottenSessionBringsTheLoginAtTheFirstCall();
    void sessionEndedElsewhereBringsTheLogin();
    void secretsStayOutOfLogsDataAndSettings();

private:
    // The application as it starts: the saved settings loaded, then the root.
    std::unique_ptr<VarnelLabourApp> start(bool loadSettings = true);
    void signIn(VarnelLabourApp *app);
    QString savedToken() const;
    QByteArray preferencesFile() const;

    std::unique_ptr<ServerProcess> m_server;
    Registration m_account;
    QString m_firstScreen; // the class of the screen the last start() opened with
    QTemporaryDir m_settings;
};

void TstSessionRestart::initTestCase()
{
    isolateSettings();
    QVERIFY(m_settings.isValid());
    PreferencesStore::setFilePath(m_settings.filePath(QStringLiteral("preferences.json")));
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_account = m_server->registerCompany(QStringLiteral("Restart Agency"));
    QVERIFY(m_account.ok());
}

void TstSessionRestart::init()
{
    QFile::remove(PreferencesStore::filePath());
    QCOMPARE(QCoro::waitFor(Keychain::remove(QStringLiteral("sessiontoken"))), QString());
    QCOMPARE(QCoro::waitFor(Keychain::remove(QStringLiteral("userpassword"))), QString());
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
}

void TstSessionRestart::cleanupTestCase()
{
    QCoro::waitFor(Keychain::remove(QStringLiteral("sessiontoken")));
    QCoro::waitFor(Keychain::remove(QStringLiteral("userpassword")));
    PreferencesStore::setFilePath(QString());
    global::resetSessionToInitial();
}

std::unique_ptr<VarnelLabourApp> TstSessionRestart::start(bool loadSettings)
{
    if (loadSettings) {
        global::resetSessionToInitial();
        QCoro::waitFor(global::loadUserSetting());
    }
    auto app = std::make_unique<VarnelLabourApp>();
    m_firstScreen = QString::fromLatin1(app->navigator()->top()->metaObject()->className());
    app->resize(1280, 720);
    app->show();
    if (!QTest::qWaitForWindowExposed(app.get()))
        qWarning("window not exposed");
    return app;
}

void TstSessionRestart::signIn(VarnelLabourApp *app)
{
    auto *login = qobject_cast<LoginScreen *>(app->navigator()->top());
    QVERIFY(login);
    login->emailField()->setText(m_account.email);
    login->passwordField()->setText(m_account.password);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(app->navigator()->top()), kRequestWaitMs);
    QVERIFY(!global::sessionToken.isEmpty());
}

QString TstSessionRestart::savedToken() const
{
    const Keychain::Read entry = QCoro::waitFor(Keychain::read(QStringLiteral("sessiontoken")));
    return entry.status == Keychain::Status::Found ? entry.value : QString();
}

QByteArray TstSessionRestart::preferencesFile() const
{
    QFile file(PreferencesStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstSessionRestart::rememberedSessionCarriesOnAfterARestart()
{
    global::rememberMe = true;
    auto app = start(false);
    signIn(app.get());
    if (QTest::currentTestFailed())
        return;
    const QString token = global::sessionToken;
    QCOMPARE(savedToken(), token);                        // in the keychain, beside the password
    QVERIFY(!preferencesFile().contains(token.toUtf8())); // never in the preferences file
    QVERIFY(preferencesFile().contains(m_account.dataId.toUtf8()));

    app.reset();
    app = start();
    QCOMPARE(m_firstScreen, QStringLiteral("MainShell"));
    QCOMPARE(global::sessionToken, token);
    const RestResult workers = QCoro::waitFor(ApiService::getJson(QStringLiteral("api/labours")));
    QCOMPARE(workers.status, 200);
    QTest::qWait(500); // the dashboard's own loads come back as well
    QVERIFY(qobject_cast<MainShell *>(app->navigator()->top()));
    QCOMPARE(messageText(app.get()), QString());

    // Sign-out ends the session on the server, then here.
    auto *shell = qobject_cast<MainShell *>(app->navigator()->top());
    QCoro::waitFor(shell->_handleLogout());
    QTRY_VERIFY(qobject_cast<LoginScreen *>(app->navigator()->top()));
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_account.dataId, token).status, 401);
    QCOMPARE(savedToken(), QString());
    QVERIFY(global::sessionToken.isEmpty());
    app.reset();
    app = start();
    QVERIFY(qobject_cast<LoginScreen *>(app->navigator()->top()));
}

void TstSessionRestart::forgottenSessionBringsTheLoginAtTheFirstCall()
{
    global::rememberMe = false;
    auto app = start(false);
    signIn(app.get());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(savedToken(), QString());
    QVERIFY(!preferencesFile().contains(global::sessionToken.toUtf8()));

    // The e-mail and data id are saved: the shell opens, without a session;
    // the first data call is refused and the login screen comes.
    app.reset();
    app = start();
    QVERIFY(global::sessionToken.isEmpty());
    QCOMPARE(m_firstScreen, QStringLiteral("MainShell"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(app->navigator()->top()), kRequestWaitMs);
    QCOMPARE(app->navigator()->depth(), 1);
    QCOMPARE(messageText(app.get()), QStringLiteral("Your session has ended. Please sign in again."));
    auto *login = qobject_cast<LoginScreen *>(app->navigator()->top());
    QCOMPARE(login->emailField()->text(), m_account.email);

    // The next start opens the login screen at once; signing in works as before.
    QTRY_VERIFY(!preferencesFile().contains("\"dataid\""));
    app.reset();
    app = start();
    QVERIFY(qobject_cast<LoginScreen *>(app->navigator()->top()));
    signIn(app.get());
}

void TstSessionRestart::sessionEndedElsewhereBringsTheLogin()
{
    global::rememberMe = true;
    auto app = start(false);
    signIn(app.get());
    if (QTest::currentTestFailed())
        return;
    const QString token = global::sessionToken;
    QTest::qWait(500); // the dashboard's loads come back with the session alive
    QVERIFY(qobject_cast<MainShell *>(app->navigator()->top()));

    // The session ends on the server (signed out on another computer, or
    // expired): the next call of any screen brings the login screen.
    QCOMPARE(m_server->postJsonAs(QStringLiteral("api/auth/logout"), {}, QString(), token).status, 200);
    qobject_cast<MainShell *>(app->navigator()->top())->_onSelect(2);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(app->navigator()->top()), kRequestWaitMs);
    QCOMPARE(messageText(app.get()), QStringLiteral("Your session has ended. Please sign in again."));
    QTRY_COMPARE(savedToken(), QString());
    QVERIFY(global::dataId.isEmpty());
}

namespace {

// Every text in the SQLite database, but the password hash column, with where
// it stands ("table.column").
QList<std::pair<QString, QByteArray>> storedTexts(const QString &file)
{
    QList<std::pair<QString, QByteArray>> texts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("secrets"));
        db.setDatabaseName(file);
        if (db.open()) {
            for (const QString &table : db.tables()) {
                QSqlQuery rows(db);
                if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
                    continue;
                while (rows.next()) {
                    const QSqlRecord record = rows.record();
                    for (int i = 0; i < record.count(); ++i) {
                        if (record.fieldName(i) != QLatin1String("password_hash"))
                            texts.append({table + QLatin1Char('.') + record.fieldName(i), record.value(i).toString().toUtf8()});
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("secrets"));
    return texts;
}

QByteArray passwordHash(const QString &file, const QString &email)
{
    QByteArray hash;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hash"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT password_hash FROM users WHERE emailid = ?"));
            q.addBindValue(email);
            if (q.exec() && q.next())
                hash = q.value(0).toString().toUtf8();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hash"));
    return hash;
}

} // namespace

// After a full sign-in with remember-me on and a statement through the SQL
// gateway: the password, its hash and the statement text are in none of the
// server's log, the database (but the hash in its column) and the
// preferences file.
void TstSessionRestart::secretsStayOutOfLogsDataAndSettings()
{
    global::rememberMe = true;
    auto app = start(false);
    signIn(app.get());
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(500); // the dashboard's loads come back
    const QString statement = QStringLiteral("SELECT * FROM `%1labours` ORDER BY id DESC").arg(m_account.dataId);
    QCOMPARE(m_server->gateway(QStringLiteral("getdata.php"), statement).status, 200);
    const HttpReply refused = m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                                 {{"emailid", m_account.email}, {"password", QStringLiteral("not the password")}});
    QVERIFY(!refused.object().value(QStringLiteral("success")).toBool());
    app.reset();

    const QByteArray hash = passwordHash(m_server->databaseFile(), m_account.email);
    QVERIFY(hash.startsWith("$argon2id$"));
    const QList<std::pair<const char *, QByteArray>> secrets{
        {"password", m_account.password.toUtf8()},
        {"password hash", hash},
        {"hash salt and digest", hash.mid(hash.lastIndexOf('$', hash.lastIndexOf('$') - 1))},
        {"wrong password", QByteArray("not the password")},
        {"gateway statement", statement.toUtf8()},
        {"gateway table", QByteArray("FROM `") + m_account.dataId.toUtf8()},
    };
    const QByteArray log = m_server->output();
    QVERIFY(log.contains("/backend/getdata.php")); // the statement's request was logged, without its text
    const QByteArray preferences = preferencesFile();
    QVERIFY(!preferences.isEmpty());
    const auto texts = storedTexts(m_server->databaseFile());
    QVERIFY(texts.size() > 10);
    for (const auto &[what, secret] : secrets) {
        QVERIFY2(!log.contains(secret), what);
        QVERIFY2(!preferences.contains(secret), what);
        for (const auto &[where, text] : texts)
            QVERIFY2(!text.contains(secret), qPrintable(QStringLiteral("%1 in %2").arg(QLatin1String(what), where)));
    }
    QVERIFY(!preferences.contains(global::sessionToken.toUtf8()));
}

CREWMARK_TEST_MAIN(TstSessionRestart)
#include "tst_session_restart.moc"
