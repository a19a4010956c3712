// The Windows SDK's check: everything the client takes from the SDK, used once
// for real. Prints one line per part and exits 0 when all of them worked:
//   - Qt Widgets on the Windows platform plugin (a window shown),
//   - Qt Network and QCoro: an HTTP request to a server in this process,
//     awaited in a coroutine,
//   - simdjson: the reply's JSON read on demand,
//   - Qt's TLS plugins: the Schannel back end is there,
//   - QtKeychain: an entry written to the Windows credential store, read back
//     and deleted,
//   - Qt Concurrent and PrintSupport linked and usable.
#include <QApplication>
#include <QFuture>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPrinterInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroNetworkReply>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>

#include <qt6keychain/keychain.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// Answers every request with one small JSON document, then closes.
void serveJson(QTcpServer &server)
{
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                const QByteArray body = R"({"service":"crewmark","status":"ok","workers":3})";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                              "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QCoro::Task<bool> checkNetwork(QNetworkAccessManager &manager, quint16 port)
{
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(std::chrono::milliseconds(10));
    co_await pause;

    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/healthz").arg(port))));
    co_await reply;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    say(QStringLiteral("network: HTTP %1, %2 bytes").arg(status).arg(body.size()));
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return false;

    simdjson::ondemand::parser parser;
    simdjson::padded_string json(body.constData(), size_t(body.size()));
    auto document = parser.iterate(json);
    std::string_view service;
    int64_t workers = 0;
    if (document["service"].get_string().get(service) != simdjson::SUCCESS
        || document["workers"].get_int64().get(workers) != simdjson::SUCCESS)
        co_return false;
    say(QStringLiteral("simdjson: service %1, workers %2")
            .arg(QString::fromUtf8(service.data(), qsizetype(service.size())))
            .arg(workers));
    co_return service == "crewmark" && workers == 3;
}

QCoro::Task<bool> checkConcurrent()
{
    const int sum = co_await QtConcurrent::run([] {
        int total = 0;
        for (int i = 1; i <= 100; ++i)
            total += i;
        return total;
    });
    say(QStringLiteral("concurrent: %1").arg(sum));
    co_return sum == 5050;
}

QCoro::Task<bool> checkKeychain()
{
    const QString service = QStringLiteral("Varnel Crewmark SDK check");
    const QString key = QStringLiteral("probe");
    const QString secret = QStringLiteral("s3cret-\u00e9\u20ac");

    QKeychain::WritePasswordJob write(service);
    write.setAutoDelete(false);
    write.setInsecureFallback(false);
    write.setKey(key);
    write.setTextData(secret);
    write.start();
    co_await qCoro(&write, &QKeychain::Job::finished);
    if (write.error() != QKeychain::NoError) {
        say(QStringLiteral("keychain: write failed: %1").arg(write.errorString()));
        co_return false;
    }

    QKeychain::ReadPasswordJob read(service);
    read.setAutoDelete(false);
    read.setInsecureFallback(false);
    read.setKey(key);
    read.start();
    co_await qCoro(&read, &QKeychain::Job::finished);
    const bool same = read.error() == QKeychain::NoError && read.textData() == secret;

    QKeychain::DeletePasswordJob remove(service);
    remove.setAutoDelete(false);
    remove.setKey(key);
    remove.start();
    co_await qCoro(&remove, &QKeychain::Job::finished);
    say(QStringLiteral("keychain: written, read back %1, deleted %2")
            .arg(same ? QStringLiteral("equal") : QStringLiteral("different: ") + read.errorString())
            .arg(remove.error() == QKeychain::NoError ? QStringLiteral("yes") : remove.errorString()));
    co_return same && remove.error() == QKeychain::NoError;
}

QCoro::Task<int> checkAll(QNetworkAccessManager &manager, quint16 port)
{
    const bool network = co_await checkNetwork(manager, port);
    const bool concurrent = co_await checkConcurrent();
    const bool keychain = co_await checkKeychain();
    co_return network && concurrent && keychain ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    say(QStringLiteral("Qt %1 on %2, platform %3").arg(QString::fromLatin1(qVersion()),
        QSysInfo::prettyProductName(), QGuiApplication::platformName()));

    QLabel window(QStringLiteral("Varnel Crewmark SDK check"));
    window.resize(320, 120);
    window.show();
    say(QStringLiteral("widgets: window %1 x %2, visible %3")
            .arg(window.width()).arg(window.height()).arg(window.isVisible() ? "yes" : "no"));

    const QStringList tls = QSslSocket::availableBackends();
    say(QStringLiteral("tls backends: %1").arg(tls.join(QStringLiteral(", "))));
    say(QStringLiteral("printers known: %1").arg(QPrinterInfo::availablePrinterNames().size()));

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        say(QStringLiteral("network: cannot listen: %1").arg(server.errorString()));
        return 1;
    }
    serveJson(server);

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);

    int result = 1;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &app, [] {
        say(QStringLiteral("timed out"));
        QCoreApplication::exit(2);
    });
    deadline.start(std::chrono::seconds(60));

    QCoro::connect(checkAll(manager, server.serverPort()), &app, [&result](int code) {
        result = code;
        QCoreApplication::exit(0);
    });
    if (app.exec() != 0)
        return 2;
    const bool schannel = tls.contains(QStringLiteral("schannel"));
    if (!schannel)
        say(QStringLiteral("no Schannel TLS back end"));
    if (!window.isVisible())
        result = 1;
    say(result == 0 && schannel ? QStringLiteral("SDK check passed") : QStringLiteral("SDK check FAILED"));
    return result == 0 && schannel ? 0 : 1;
}
