// Sign-in over HTTPS against the real crewmark-server: the client trusts a
// server whose certificate comes from the authority it was given, refuses one
// from an authority it does not know, and plain HTTP gets nothing from an
// HTTPS port.

#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "net/trusted_authorities.h"
#include "session/global.h"
#include "server_process.h"
#include "test_program.h"

namespace {

// A certificate authority and a server certificate for 127.0.0.1 that it
// signed, made with the openssl program in a folder of their own.
class CertificateSet {
public:
    // The folder has to exist before make() is called, because this class writes files into it but
    // does not create it.
    explicit CertificateSet(const QString &folder)
        : m_folder(folder)
    {
    }

    // Empty on success, the reason otherwise.
    QString make(const QString &authorityName)
    {
        const QString extensions = path("server.ext");
        QFile ext(extensions);
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0)
            return QStringLiteral("cannot write %1").arg(extensions);
        // Closing flushes the buffered text to disk. Without it the signing step could read an
        // empty file.
        ext.close();
        // The order matters. The first step makes the authority's key and self-signed certificate,
        // the second makes the server's key and signing request, and the third signs that request
        // with the files of the first. With -nodes the keys are stored without a passphrase, so
        // neither openssl nor the server has to ask for one.
        const QList<QStringList> steps{
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + authorityName, "-keyout",
             path("authority.key"), "-out", authorityFile()},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", keyFile(), "-out", path("server.csr")},
            {"x509", "-req", "-days", "2", "-in", path("server.csr"), "-CA", authorityFile(), "-CAkey", path("authority.key"),
             "-CAcreateserial", "-extfile", extensions, "-out", certificateFile()},
        };
        // The loop stops at the first failure, since the signing step needs the files made by the
        // other two.
        for (const QStringList &step : steps) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"), step);
            // Three outcomes count as failure: not starting or not ending within 60 seconds,
            // crashing, and a nonzero exit code. The message carries both the process error and
            // openssl's own error text, because a missing program fills just the first and a
            // rejected argument is explained in the second.
            if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
                return QStringLiteral("openssl %1 failed: %2 %3")
                    .arg(step.first(), openssl.errorString(), QString::fromLocal8Bit(openssl.readAllStandardError()));
        }
        return {};
    }

    QString authorityFile() const { return path("authority.pem"); }
    QString certificateFile() const { return path("server.pem"); }
    QString keyFile() const { return path("server.key"); }
    // The server is handed its own certificate and key but not the authority's certificate, so a
    // client can trust it only by having that authority from elsewhere.
    QStringList serverArguments() const { return {"--tls-cert", certificateFile(), "--tls-key", keyFile()}; }

private:
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder;
};

} // namespace

// The cases share one server and one owner account, both made in initTestCase(), and each sign-in
// goes through signIn(), which starts from a blank session. The temporary folder is declared
// before the server, so on destruction the server goes first and the folder with its certificate
// files last.
class TestApiHttpsServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CertificateSet> m_agency;   // the authority the client is given
    std::unique_ptr<CertificateSet> m_stranger; // one it has never heard of
    std::unique_ptr<ServerProcess> m_server;    // serves the agency's certificate
    QString m_email;
    QString m_password = QStringLiteral("Wire pass 7");

    // Signs in through the client; the reply's map.
    static QVariantMap signIn(const QString &serverUrl, const QString &email, const QString &password)
    {
        // The reset comes first so that a later check for an empty dataId or sessionToken speaks
        // about this attempt and not about what an earlier case left behind. The address is set
        // after it for the same reason.
        global::resetSessionToInitial();
        global::rememberMe = false;
        global::serverUrl = serverUrl;
        // Waiting here runs the event loop until the coroutine ends, so the cases can read the
        // result as if the call were synchronous.
        return QCoro::waitFor(ApiService::login(email, password));
    }

private slots:
    void initTestCase()
    {
        CREWMARK_REQUIRE_SERVER_BACKEND();
        // Test mode moves the standard locations to separate test folders, away from the user's
        // real settings, and has to be on before client code asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Both certificate sets use the same file names, so each needs its own folder.
        QVERIFY(QDir(m_dir.path()).mkpath("agency") && QDir(m_dir.path()).mkpath("stranger"));
        m_agency = std::make_unique<CertificateSet>(m_dir.filePath("agency"));
        m_stranger = std::make_unique<CertificateSet>(m_dir.filePath("stranger"));
        QString problem = m_agency->make("Agency Authority");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = m_stranger->make("Stranger Authority");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The client is given the agency's authority and not the stranger's. The refusal case
        // depends on that difference.
        problem = net::trustAuthoritiesFrom(m_agency->authorityFile());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        m_server = std::make_unique<ServerProcess>(m_agency->serverArguments());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
        // The address has to use the IP form, since that is the name the certificate was issued
        // for.
        QVERIFY(m_server->baseUrl().startsWith("https://127.0.0.1:"));

        global::resetSessionToInitial();
        global::rememberMe = false;
        global::serverUrl = m_server->baseUrl();
        // The process id keeps the address different between runs that are alive at the same time.
        m_email = QStringLiteral("owner-%1@tls.test").arg(QCoreApplication::applicationPid());
        // Registration is the first request over HTTPS, so a certificate the client does not
        // accept already shows up here, and the cases are then not run.
        const QVariantMap registered = QCoro::waitFor(
            ApiService::registerCompany("Wire Agency", m_email, "Hala", "Saif", "+968 7", m_password));
        QVERIFY2(registered.value("success").toBool(), qPrintable(registered.value("message").toString()));
    }

    void signInAndLoadOverHttps()
    {
        const QVariantMap result = signIn(m_server->baseUrl(), m_email, m_password);
        QVERIFY2(result.value("success").toBool(), qPrintable(result.value("message").toString()));
        QCOMPARE(global::userEmail, m_email);
        QVERIFY(!global::dataId.isEmpty());
        QVERIFY(!global::sessionToken.isEmpty());

        const auto clients = QCoro::waitFor(ApiService::getClients());
        // A new company has no clients, so an empty list alone would look the same as a failed
        // load. Checking ok() first tells the two apart.
        QVERIFY2(clients.ok(), qPrintable(clients.failure.describe()));
        QVERIFY(clients.value.isEmpty());
    }

    void certificateOfAnUnknownAuthorityIsRefused()
    {
        ServerProcess stranger(m_stranger->serverArguments());
        QVERIFY2(stranger.isRunning(), qPrintable(stranger.failure()));

        const QVariantMap result = signIn(stranger.baseUrl(), m_email, m_password);
        QCOMPARE(result.value("success"), QVariant(false));
        const QString message = result.value("message").toString();
        // A sign-in can fail for other reasons, such as an unknown account, so the text is checked
        // to be sure the certificate was the cause.
        QVERIFY2(message.contains("the server's certificate is not trusted"), qPrintable(message));
        QVERIFY(global::dataId.isEmpty());
        QVERIFY(global::sessionToken.isEmpty());
        QCOMPARE(global::userId, 0);
        // The server never saw a request, so no password reached it.
        QVERIFY(!stranger.output().contains("/api.php"));
    }

    void plainHttpGetsNothingFromTheHttpsPort()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server->port()));
        QVERIFY(socket.waitForConnected(10000));
        // The blank line at the end completes the request. A plain HTTP server would have all it
        // needs to answer, so silence cannot come from waiting for more input.
        socket.write("GET /backend/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // Each pass waits at most half a second for data, and the loop ends when the server closes
        // the connection or after about 20 seconds. A server that keeps the socket open then fails
        // the state check below instead of hanging the test.
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
            socket.waitForReadyRead(500);
            received += socket.readAll();
        }
        received += socket.readAll();
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState); // the server closed it
        // Some bytes are allowed, for instance a TLS alert, so the check is for an HTTP reply and
        // not for an empty buffer.
        QVERIFY2(!received.contains("HTTP/"), received.constData());

        // The client given an http:// address for it fails plainly and signs nobody in.
        QString plainUrl = m_server->baseUrl();
        // Only the scheme changes. Host, port, account and password are the ones that work over
        // HTTPS, which leaves the transport as the reason for the failure.
        plainUrl.replace(QLatin1String("https://"), QLatin1String("http://"));
        const QVariantMap result = signIn(plainUrl, m_email, m_password);
        QCOMPARE(result.value("success"), QVariant(false));
        QVERIFY(result.value("message").toString().startsWith("The server cannot be reached"));
        QVERIFY(global::dataId.isEmpty());
        QVERIFY(global::sessionToken.isEmpty());
    }

    void cleanupTestCase()
    {
        // The server is stopped here, while the folder holding its certificate and key still
        // exists.
        m_server.reset();
        global::resetSessionToInitial();
    }
};

CREWMARK_TEST_MAIN(TestApiHttpsServer)
#include "tst_api_https_server.moc"
