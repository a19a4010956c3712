// The server's HTTP layer, over plain TCP: what it refuses (framing that could
// smuggle a request, oversized headers and bodies), what it ignores (Range on
// API replies), pipelining, gzip replies, log lines that a path cannot forge,
// slow and idle clients, and the connection cap.

#include "server_process.h"

#include <QTcpSocket>
#include <QtTest>

#include <zlib.h>

namespace {

// One reply as read off the wire; header names in lower case.
struct RawReply {
    int status = 0;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Reads replies until `count` are complete, the server closes or 30 s pass.
// Interim 100 replies are skipped.
QList<RawReply> readReplies(QTcpSocket &socket, int count)
{
    QList<RawReply> replies;
    QByteArray data;
    QDeadlineTimer deadline(30000);
    for (;;) {
        while (replies.size() < count) {
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            RawReply reply;
            const QList<QByteArray> lines = data.left(end).split('\n');
            reply.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = reply.headers.value("content-length").toLongLong();
            if (data.size() < end + 4 + length)
                break;
            reply.body = data.mid(end + 4, length);
            data.remove(0, end + 4 + length);
            if (reply.status != 100)
                replies.append(reply);
        }
        if (replies.size() >= count)
            break;
        if (socket.bytesAvailable() > 0) {
            data += socket.readAll();
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            break;
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        data += socket.readAll();
    }
    return replies;
}

bool connectTo(QTcpSocket &socket, const ServerProcess &server)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
    return socket.waitForConnected(10000);
}

// One exchange on a new connection.
RawReply exchange(const ServerProcess &server, const QByteArray &request)
{
    QTcpSocket socket;
    if (!connectTo(socket, server))
        return {};
    socket.write(request);
    return readReplies(socket, 1).value(0);
}

bool closedByServer(QTcpSocket &socket)
{
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(15000);
}

QByteArray gunzip(const QByteArray &packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// A request that any server answers 401 without touching a company.
const QByteArray plainGet = "GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

QByteArray loginPost(const QByteArray &framing, const QByteArray &body)
{
    return "POST /backend/api.php?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + framing
        + "\r\n" + body;
}

QByteArray chunked(const QByteArray &body, qsizetype chunkSize)
{
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += chunkSize) {
        const QByteArray piece = body.mid(at, chunkSize);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace

class ServerHttpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void framing_data();
    void framing();
    void postWithoutLengthIsAnEmptyBody();
    void pipelinedRequestsAreAnsweredInOrder();
    void apiRepliesIgnoreRange();
    void gzip_data();
    void gzip();
    void pathsCannotForgeLogLines();
    void idleAndHalfSentConnectionsDoNotHoldUpOthers();
    void slowAndIdleClientsAreDropped_data();
    void slowAndIdleClientsAreDropped();
    void connectionsBeyondTheCapGet503();

private:
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<ServerProcess> m_hasty; // one-second time-outs
};

void ServerHttpTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // Two workers and long time-outs: a server that held a thread per
    // connection would stall behind a few slow clients.
    m_server = std::make_unique<ServerProcess>(QStringList{"--demo", "--threads", "2", "--header-timeout", "10m",
                                                           "--body-timeout", "10m", "--idle-timeout", "10m"});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    QVERIFY(!m_server->tokenFor(QStringLiteral("cmdemo_")).isEmpty());
}

void ServerHttpTest::cleanupTestCase()
{
    m_server.reset();
    m_hasty.reset();
}

void ServerHttpTest::framing_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");

    const QByteArray credentials = R"({"emailid":"nobody@example.test","password":"x"})";
    QTest::newRow("plain request") << plainGet << 401 << false;
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.0\r\n\r\n") << 401 << true;
    QTest::newRow("chunked body within the limit")
        << loginPost("Transfer-Encoding: chunked\r\n", chunked(credentials, 7)) << 200 << false;
    QTest::newRow("Transfer-Encoding and Content-Length")
        << loginPost("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n") << 400 << true;
    QTest::newRow("Content-Length and Transfer-Encoding")
        << loginPost("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n") << 400 << true;
    QTest::newRow("two different Content-Lengths")
        << loginPost("Content-Length: 2\r\nContent-Length: 4\r\n", "{}{}") << 400 << true;
    QTest::newRow("unknown transfer encoding") << loginPost("Transfer-Encoding: gzip\r\n", "") << 501 << true;
    QTest::newRow("gzip before chunked") << loginPost("Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n") << 501 << true;
    QTest::newRow("blank before the colon") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n") << 400 << true;
    QTest::newRow("bare CR") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\rX-Other: 1\r\n\r\n") << 400 << true;
    QTest::newRow("bare LF") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\nX-Other: 1\r\n\r\n") << 400 << true;
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\n\r\n") << 400 << true;
    QTest::newRow("two Hosts") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: localhost\r\n\r\n") << 400 << true;
    QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400 << true;
    QTest::newRow("header fields too large")
        << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + QByteArray(40000, 'a') + "\r\n\r\n")
        << 431 << true;
    QTest::newRow("address too long") << QByteArray("GET /api/" + QByteArray(40000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 414 << true;
    QTest::newRow("Content-Length over 1 MiB") << loginPost("Content-Length: 1048577\r\n", "{") << 413 << true;
    QTest::newRow("chunked body over 1 MiB")
        << loginPost("Transfer-Encoding: chunked\r\n", chunked(QByteArray(1100 * 1024, ' '), 64 * 1024)) << 413 << true;
    QTest::newRow("body of exactly 1 MiB") << loginPost("Content-Length: 1048576\r\n", QByteArray(1048576, ' ')) << 400 << false;
}

// Each request on a fresh connection: the status, the error shape, and whether
// the server ends the connection (a connection that stays open must go on
// serving).
void ServerHttpTest::framing()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, closes);

    QTcpSocket socket;
    QVERIFY(connectTo(socket, *m_server));
    socket.write(request);
    const RawReply reply = readReplies(socket, 1).value(0);
    QCOMPARE(reply.status, status);
    if (status >= 400)
        QVERIFY2(!QJsonDocument::fromJson(reply.body).object().value("error").toString().isEmpty(), reply.body.constData());
    if (closes) {
        QVERIFY(closedByServer(socket));
    } else {
        socket.write(plainGet);
        QCOMPARE(readReplies(socket, 1).value(0).status, 401);
    }
}

// curl -X POST with no data sends neither a body nor Content-Length: the
// route sees an empty body, as with Content-Length: 0.
void ServerHttpTest::postWithoutLengthIsAnEmptyBody()
{
    const RawReply withoutLength = exchange(*m_server, loginPost("", ""));
    const RawReply zeroLength = exchange(*m_server, loginPost("Content-Length: 0\r\n", ""));
    QCOMPARE(zeroLength.status, 400);
    QCOMPARE(withoutLength.status, zeroLength.status);
    QCOMPARE(withoutLength.body, zeroLength.body);
}

void ServerHttpTest::pipelinedRequestsAreAnsweredInOrder()
{
    const QByteArray credentials = R"({"emailid":"nobody@example.test","password":"x"})";
    QTcpSocket socket;
    QVERIFY(connectTo(socket, *m_server));
    socket.write(plainGet + loginPost("Content-Length: " + QByteArray::number(credentials.size()) + "\r\n", credentials)
                 + "GET /no/such/address HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + plainGet);
    const QList<RawReply> replies = readReplies(socket, 4);
    QCOMPARE(replies.size(), 4);
    QCOMPARE(replies[0].status, 401);
    QCOMPARE(replies[1].status, 200);
    QCOMPARE(QJsonDocument::fromJson(replies[1].body).object().value("success").toBool(true), false);
    QCOMPARE(replies[2].status, 404);
    QCOMPARE(replies[3].status, 401);
}

void ServerHttpTest::apiRepliesIgnoreRange()
{
    const QByteArray get = "GET /api/labours?dataid=cmdemo_ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
        + m_server->tokenFor(QStringLiteral("cmdemo_")).toUtf8() + "\r\n";
    const RawReply whole = exchange(*m_server, get + "\r\n");
    QCOMPARE(whole.status, 200);
    QVERIFY(whole.body.size() > 100);
    for (const QByteArray range : {QByteArray("bytes=0-10"), QByteArray("bytes=0-1,5-9")}) {
        const RawReply ranged = exchange(*m_server, get + "Range: " + range + "\r\n\r\n");
        QCOMPARE(ranged.status, 200);
        QVERIFY(!ranged.headers.contains("content-range"));
        QCOMPARE(ranged.body, whole.body);
    }
}

void ServerHttpTest::gzip_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("acceptEncoding");
    QTest::addColumn<bool>("compressed");
    const QByteArray list = "/api/labours?dataid=cmdemo_";
    QTest::newRow("gzip") << list << QByteArray("gzip") << true;
    QTest::newRow("as Qt asks") << list << QByteArray("gzip, deflate") << true;
    QTest::newRow("any coding") << list << QByteArray("*") << true;
    QTest::newRow("gzip with a weight") << list << QByteArray("br;q=1.0, gzip;q=0.5") << true;
    QTest::newRow("gzip refused") << list << QByteArray("gzip;q=0, deflate") << false;
    QTest::newRow("any but gzip") << list << QByteArray("*, gzip;q=0") << false;
    QTest::newRow("identity") << list << QByteArray("identity") << false;
    QTest::newRow("no Accept-Encoding") << list << QByteArray() << false;
    QTest::newRow("small error reply") << QByteArray("/api/clients?dataid=nothing") << QByteArray("gzip") << false;
}

void ServerHttpTest::gzip()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, acceptEncoding);
    QFETCH(bool, compressed);
    const QByteArray get = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
        + m_server->tokenFor(QStringLiteral("cmdemo_")).toUtf8() + "\r\n";
    const RawReply plain = exchange(*m_server, get + "\r\n");
    const RawReply reply = exchange(*m_server, get + (acceptEncoding.isNull() ? "" : "Accept-Encoding: " + acceptEncoding + "\r\n") + "\r\n");
    QCOMPARE(reply.status, plain.status);
    QCOMPARE(reply.headers.value("content-encoding"), compressed ? QByteArray("gzip") : QByteArray());
    QCOMPARE(reply.headers.value("content-type"), plain.headers.value("content-type"));
    if (!compressed) {
        QCOMPARE(reply.body, plain.body);
        return;
    }
    QCOMPARE(reply.headers.value("vary"), QByteArray("Accept-Encoding"));
    QCOMPARE(plain.headers.value("vary"), QByteArray("Accept-Encoding"));
    QVERIFY(reply.body.size() < plain.body.size());
    QCOMPARE(gunzip(reply.body), plain.body);
}

void ServerHttpTest::pathsCannotForgeLogLines()
{
    QCOMPARE(exchange(*m_server, "GET /api/x%0a2020-01-01T00:00:00.000Z%20forged HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 404);
    const QString written = QStringLiteral("GET /api/x\\x{a}2020-01-01T00:00:00.000Z forged 404");
    QString log;
    const QDeadlineTimer deadline(15000);
    while (!(log = QString::fromUtf8(m_server->output())).contains(written) && !deadline.hasExpired())
        QTest::qWait(50); // the server's output is read as events come
    QVERIFY2(log.contains(written), qPrintable(log.right(2000)));
    for (const QString &line : log.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QStringLiteral("2020-01-01")), qPrintable(line));
}

// Slow clients cost a socket each, never a worker: with two workers and long
// time-outs, ordinary requests still get through.
void ServerHttpTest::idleAndHalfSentConnectionsDoNotHoldUpOthers()
{
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 120; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QVERIFY(connectTo(*socket, *m_server));
        if (i % 3 == 1)
            socket->write("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: te");
        else if (i % 3 == 2)
            socket->write(loginPost("Content-Length: 100\r\n", "{\"emailid\":"));
        socket->flush();
        slow.push_back(std::move(socket));
    }
    QCOMPARE(crewmark_test::httpRequest("GET", m_server->url("api/clients?dataid=nothing"), {}, {}, 20000).status, 401);
    QCOMPARE(m_server->get(QStringLiteral("api/labours?dataid=cmdemo_")).status, 200);
}

void ServerHttpTest::slowAndIdleClientsAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("idle") << QByteArray();
    QTest::newRow("idle after a reply") << plainGet;
    QTest::newRow("half a header") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.1\r\nHo");
    QTest::newRow("half a body") << loginPost("Content-Length: 100\r\n", "{\"emailid\":");
    QTest::newRow("half a chunked body") << loginPost("Transfer-Encoding: chunked\r\n", "10\r\n{\"emailid\":");
}

void ServerHttpTest::slowAndIdleClientsAreDropped()
{
    QFETCH(QByteArray, sent);
    if (!m_hasty) {
        m_hasty = std::make_unique<ServerProcess>(QStringList{"--header-timeout", "1s", "--body-timeout", "1s", "--idle-timeout", "1s"});
        QVERIFY2(m_hasty->isRunning(), qPrintable(m_hasty->failure()));
    }
    QTcpSocket socket;
    QVERIFY(connectTo(socket, *m_hasty));
    socket.write(sent);
    QVERIFY(closedByServer(socket));
}

void ServerHttpTest::connectionsBeyondTheCapGet503()
{
    ServerProcess capped({"--max-connections", "3"});
    QVERIFY2(capped.isRunning(), qPrintable(capped.failure()));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(connectTo(*held.back(), capped));
        held.back()->write(plainGet); // answered: the server has counted it
        QCOMPARE(readReplies(*held.back(), 1).value(0).status, 401);
    }
    const RawReply refused = exchange(capped, plainGet);
    QCOMPARE(refused.status, 503);
    QVERIFY(!QJsonDocument::fromJson(refused.body).object().value("error").toString().isEmpty());

    held.front()->disconnectFromHost();
    held.erase(held.begin());
    // The server sees the close on its own time: ask until it has.
    int status = 0;
    const QDeadlineTimer deadline(15000);
    while ((status = exchange(capped, plainGet).status) == 503 && !deadline.hasExpired())
        QTest::qWait(50);
    QCOMPARE(status, 401);
}

QTEST_GUILESS_MAIN(ServerHttpTest)
#include "tst_server_http.moc"
