// Sign-in and registration against the real server.

#include "server_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

class ServerAuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signIn_data();
    void signIn();
    void signInAnswersOnlyPublicUserKeys();
    void malformedSignInIsRefused_data();
    void malformedSignInIsRefused();
    void repeatedFailuresAreSlowedDown();
    void registration_data();
    void registration();
    void refusedRegistrationCreatesNothing();
    void openRegistrationAddress();
    void noPasswordInDatabaseOrLogs();

private:
    std::unique_ptr<ServerProcess> m_server;
    Registration m_owner;
};

void ServerAuthTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_owner = m_server->registerCompany(QStringLiteral("Harbour Manpower LLC"), QStringLiteral("Owner@Harbour.test"),
                                        QStringLiteral("s3cret 'quoted' pass"));
    QVERIFY2(m_owner.ok(), m_owner.reply.body.constData());
}

void ServerAuthTest::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("success");
    QTest::newRow("right password") << "Owner@Harbour.test" << "s3cret 'quoted' pass" << true;
    QTest::newRow("e-mail in other case, blanks around") << "  owner@HARBOUR.test " << "s3cret 'quoted' pass" << true;
    QTest::newRow("wrong password") << "Owner@Harbour.test" << "s3cret" << false;
    QTest::newRow("password in other case") << "Owner@Harbour.test" << "S3CRET 'QUOTED' PASS" << false;
    QTest::newRow("unknown e-mail") << "nobody@harbour.test" << "s3cret 'quoted' pass" << false;
    QTest::newRow("empty password") << "Owner@Harbour.test" << "" << false;
}

void ServerAuthTest::signIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, success);
    const HttpReply reply = m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                               {{"emailid", email}, {"password", password}});
    QCOMPARE(reply.status, 200);
    const QJsonObject body = reply.object();
    QCOMPARE(body.value("success").toBool(), success);
    if (success) {
        const QJsonObject user = body.value("user").toObject();
        QCOMPARE(user.value("dataid").toString(), m_owner.dataId);
        QCOMPARE(user.value("emailid").toString(), QStringLiteral("Owner@Harbour.test"));
        QCOMPARE(user.value("companyname").toString(), QStringLiteral("Harbour Manpower LLC"));
        QCOMPARE(user.value("usertype").toInt(), 1);
    } else {
        QCOMPARE(body.value("message").toString(), QStringLiteral("Invalid email or password"));
        QVERIFY(!body.contains("user"));
    }
}

void ServerAuthTest::signInAnswersOnlyPublicUserKeys()
{
    const HttpReply reply = m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                               {{"emailid", m_owner.email}, {"password", m_owner.password}});
    const QJsonObject user = reply.object().value("user").toObject();
    QStringList keys = user.keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"accesscode", "companyname", "dataid", "emailid", "firstname", "id", "lastname", "mobile", "token", "usertype"}));
    QCOMPARE(user.value("id").toInteger(), m_owner.userId);
    QVERIFY(!reply.body.contains("argon2"));
    QVERIFY(!reply.body.contains("s3cret"));
}

void ServerAuthTest::malformedSignInIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("not JSON") << QByteArray("emailid=a&password=b") << "malformed JSON";
    QTest::newRow("array") << QByteArray("[1,2]") << "JSON object";
    QTest::newRow("no password") << QByteArray(R"({"emailid":"a@b.c"})") << "required";
    QTest::newRow("password a number") << QByteArray(R"({"emailid":"a@b.c","password":1234})") << "\"password\" must be a text";
}

void ServerAuthTest::malformedSignInIsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, errorPart);
    const HttpReply reply = crewmark_test::httpRequest("POST", m_server->url("backend/api.php?action=login"), body,
                                                       {{"Content-Type", "application/json"}});
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.error().contains(errorPart), qPrintable(reply.error()));
}

void ServerAuthTest::repeatedFailuresAreSlowedDown()
{
    const Registration victim = m_server->registerCompany();
    QVERIFY(victim.ok());
    const auto attempt = [&](const QString &password) {
        return m_server->postJson(QStringLiteral("backend/api.php?action=login"), {{"emailid", victim.email}, {"password", password}}).object();
    };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(attempt(QStringLiteral("guess-%1").arg(i)).value("message").toString(), QStringLiteral("Invalid email or password"));
    // Right after the fourth failure even the right password waits its turn,
    // on the REST address and through the gateway alike.
    const QJsonObject slowed = attempt(victim.password);
    QCOMPARE(slowed.value("success").toBool(), false);
    QVERIFY2(slowed.value("message").toString().startsWith("Too many failed sign-in attempts"), qPrintable(slowed.value("message").toString()));
    const HttpReply viaGateway = m_server->gateway(QStringLiteral("getdata.php"),
        QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('%1') AND password = '%2'").arg(victim.email, victim.password));
    QCOMPARE(viaGateway.status, 200);
    QCOMPARE(viaGateway.array().size(), 0);
    // Another account is not affected.
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", m_owner.email}, {"password", m_owner.password}}).object().value("success").toBool(), true);
    QThread::msleep(2600);
    QCOMPARE(attempt(victim.password).value("success").toBool(), true);
}

void ServerAuthTest::registration_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPart");
    const QJsonObject base{{"emailid", "new.owner@sohar.test"}, {"password", "pw-1"}, {"firstname", "Salma"},
                           {"lastname", "Al-Hinai"}, {"companyname", "Sohar Crew Services"}, {"mobile", "+968 9555 1212"}};
    QJsonObject right = base;
    right.insert("passcode", "7342");
    QJsonObject wrong = base;
    wrong.insert("passcode", "1234");
    QJsonObject noCompany = right;
    noCompany.remove("companyname");
    noCompany.insert("emailid", "other@sohar.test");
    QJsonObject duplicate = right;
    duplicate.insert("emailid", "OWNER@harbour.test");
    QJsonObject notAnEmail = right;
    notAnEmail.insert("emailid", "not an email");

    QTest::newRow("passcode right") << "backend/api.php?action=register" << right << 200 << "";
    QTest::newRow("passcode wrong") << "backend/api.php?action=register" << wrong << 403 << "passcode";
    QTest::newRow("passcode missing") << "backend/api.php?action=register" << base << 403 << "passcode";
    QTest::newRow("open address, closed server") << "api/auth/register" << base << 403 << "closed";
    QTest::newRow("duplicate e-mail, other case") << "backend/api.php?action=register" << duplicate << 409 << "already exists";
    QTest::newRow("no company name") << "backend/api.php?action=register" << noCompany << 400 << "companyname";
    QTest::newRow("not an e-mail") << "backend/api.php?action=register" << notAnEmail << 400 << "e-mail";
}

void ServerAuthTest::registration()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, errorPart);
    const HttpReply reply = m_server->postJson(path, body);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QVERIFY2(reply.error().contains(errorPart), qPrintable(reply.error()));
        return;
    }
    const QJsonObject user = reply.object().value("user").toObject();
    QCOMPARE(reply.object().value("success").toBool(), true);
    QVERIFY2(QRegularExpression("^cm[a-z0-9]{12}_$").match(user.value("dataid").toString()).hasMatch(),
             qPrintable(user.value("dataid").toString()));
    QCOMPARE(user.value("companyname").toString(), body.value("companyname").toString());
    QCOMPARE(user.value("firstname").toString(), QStringLiteral("Salma"));
    QVERIFY(user.value("id").toInteger() > 0);
    QVERIFY(!user.contains("password"));
    // The new company starts empty and the owner can sign in.
    QCOMPARE(m_server->get("api/labours?dataid=" + user.value("dataid").toString()).array().size(), 0);
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", body.value("emailid")}, {"password", body.value("password")}}).object().value("success").toBool(), true);
}

void ServerAuthTest::refusedRegistrationCreatesNothing()
{
    const QJsonObject wrong{{"emailid", "refused@nizwa.test"}, {"password", "pw"}, {"companyname", "Nizwa Labour"}, {"passcode", "0000"}};
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=register"), wrong).status, 403);
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", "refused@nizwa.test"}, {"password", "pw"}}).object().value("success").toBool(), false);
    // The e-mail is still free.
    QVERIFY(m_server->registerCompany(QStringLiteral("Nizwa Labour"), QStringLiteral("refused@nizwa.test"), QStringLiteral("pw")).ok());
}

void ServerAuthTest::openRegistrationAddress()
{
    ServerProcess open({QStringLiteral("--open-registration")});
    QVERIFY2(open.isRunning(), qPrintable(open.failure()));
    const HttpReply reply = open.postJson(QStringLiteral("api/auth/register"),
                                          {{"emailid", "open@reg.test"}, {"password", "pw"}, {"firstname", "Admin"},
                                           {"lastname", ""}, {"companyname", "Open Reg LLC"}, {"mobile", ""}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("success").toBool(), true);
    // A different passcode setting is what the passcode address checks.
    ServerProcess custom({QStringLiteral("--registration-passcode"), QStringLiteral("9911")});
    QVERIFY2(custom.isRunning(), qPrintable(custom.failure()));
    QCOMPARE(custom.registerCompany({}, {}, {}, QStringLiteral("7342")).reply.status, 403);
    QVERIFY(custom.registerCompany({}, {}, {}, QStringLiteral("9911")).ok());
}

void ServerAuthTest::noPasswordInDatabaseOrLogs()
{
    const QString password = QStringLiteral("Zebra-Quartz-9913");
    const Registration account = m_server->registerCompany(QStringLiteral("Quartz Crew"), QStringLiteral("quartz@crew.test"), password);
    QVERIFY(account.ok());
    QVERIFY(m_server->postJson(QStringLiteral("backend/api.php?action=login"), {{"emailid", account.email}, {"password", password}})
                .object().value("success").toBool());
    const QString signIn = QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('quartz@crew.test') AND password = '%1'").arg(password);
    QCOMPARE(m_server->gateway(QStringLiteral("getdata.php"), signIn).array().size(), 1);

    const QByteArray logs = m_server->output();
    QVERIFY(!logs.contains(password.toUtf8()));
    QVERIFY(!logs.contains("$argon2"));
    QVERIFY(!logs.contains("registrationdata"));
    QVERIFY(!logs.contains(account.dataId.toUtf8()));

    if (ServerProcess::usesPostgres())
        return; // the file check is for the SQLite file
    // Every byte the database keeps on disk, write-ahead log included.
    QDirIterator files(m_server->temporaryPath(), QDir::Files);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(file.fileName()));
        QVERIFY2(!bytes.contains(password.toUtf8().toBase64()), qPrintable(file.fileName()));
        ++checked;
    }
    QVERIFY(checked >= 1);

    // What is kept is an Argon2id hash.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(m_server->databaseFile());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT password_hash FROM users WHERE email_key = 'quartz@crew.test'")));
        QVERIFY(query.next());
        QVERIFY2(query.value(0).toString().startsWith(QStringLiteral("$argon2id$")), qPrintable(query.value(0).toString().left(10)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

QTEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_server_auth.moc"
