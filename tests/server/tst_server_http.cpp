// The server's HTTP layer, over plain TCP: what it refuses (framing that could
// smuggle a request, oversized headers and bodies, endless chunk-size lines),
// what it ignores (Range on API replies), pipelining, gzip replies, log lines
// that a request cannot forge, slow and idle clients, the connection caps
// (in all and per caller), the memory for bodies in flight, and the TLS
// cipher suites.

#include "raw_http.h"
#include "server_process.h"

#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

#include <zlib.h>
#include "test_program.h"

namespace {

// One reply as read off the wire; header names in lower case.
struct RawReply {
    // Stays 0 when no reply came, which equals none of the statuses the tests expect.
    int status = 0;
    // insert() overwrites, so of a repeated header only the last value is kept.
    QHash<QByteArray, QByteArray> headers;
    // The bytes as sent, still packed when the reply is gzip.
    QByteArray body;
};

// Reads replies until `count` are complete, the server closes or 30 s pass.
// Interim 100 replies are skipped.
QList<RawReply> readReplies(QTcpSocket &socket, int count)
{
    QList<RawReply> replies;
    // Bytes received but not yet cut into replies. What is left over is lost on return, so
    // pipelined replies must be asked for in one call with their full count.
    QByteArray data;
    QDeadlineTimer deadline(30000);
    for (;;) {
        // Cuts every complete reply out of the buffer before reading more, since one read may
        // bring several replies or only part of one.
        while (replies.size() < count) {
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            RawReply reply;
            // Splitting at LF leaves a CR at the end of the lines, which trimmed() removes from
            // the header values. A status line "HTTP/1.1 401 ..." gives 401 as its second word.
            const QList<QByteArray> lines = data.left(end).split('\n');
            reply.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // A missing Content-Length counts as 0, so this reader suits only replies that state
            // their length.
            const qsizetype length = reply.headers.value("content-length").toLongLong();
            // The 4 is the blank line's CR LF CR LF: with end at 100 and a length of 20, 124 bytes
            // are needed. Until then the buffer stays untouched and the head is parsed again after
            // the next read.
            if (data.size() < end + 4 + length)
                break;
            reply.body = data.mid(end + 4, length);
            data.remove(0, end + 4 + length);
            // An interim reply is still removed from the buffer, or it would be parsed again for
            // ever.
            if (reply.status != 100)
                replies.append(reply);
        }
        if (replies.size() >= count)
            break;
        // Buffered bytes come before the state check. A server that answers and closes at once
        // leaves its reply in a socket that is no longer connected.
        if (socket.bytesAvailable() > 0) {
            data += socket.readAll();
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            break;
        // The result is not needed, as the loop judges by bytes, state and deadline. The floor of
        // 1 ms keeps the wait positive if the deadline passes just after the check.
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        data += socket.readAll();
    }
    // May hold fewer than count. Callers use value(0), which then gives a reply with status 0, or
    // check the size.
    return replies;
}

// A socket that the caller has already bound keeps its local address, which the per-address test
// relies on.
bool connectTo(QTcpSocket &socket, const ServerProcess &server)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
    return socket.waitForConnected(10000);
}

// One exchange on a new connection.
RawReply exchange(const ServerProcess &server, const QByteArray &request)
{
    // The connection ends with this function, so an exchange holds its slot on the server only
    // briefly. A failed connection looks like a missing reply: status 0.
    QTcpSocket socket;
    if (!connectTo(socket, server))
        return {};
    socket.write(request);
    return readReplies(socket, 1).value(0);
}

// The state is looked at first because waitForDisconnected() returns false on a socket that is
// already closed.
bool closedByServer(QTcpSocket &socket)
{
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(15000);
}

// Gives an empty array when the data is damaged or ends too early, as well as for packed
// emptiness.
QByteArray gunzip(const QByteArray &packed)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer instead
    // of its own format.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char chunk[16384];
    // next_in may be declared without const, but inflate() only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    // A truncated input ends the loop too: with no input left and no progress, inflate() returns
    // Z_BUF_ERROR instead of Z_OK.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // Adds only what this round produced: 20000 unpacked bytes come as 16384 and then 3616.
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// A request that any server answers 401 without touching a company.
const QByteArray plainGet = "GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// framing is a run of whole header lines, each with its own CR LF, or nothing. The body is never
// measured here, so callers can send lengths that do not match it.
QByteArray loginPost(const QByteArray &framing, const QByteArray &body)
{
    return "POST /backend/api.php?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + framing
        + "\r\n" + body;
}

// Sizes are written in hex and the zero chunk ends the body: ten bytes in chunks of 7 become
// chunks 7 and 3, then 0. chunkSize must be above zero, or the loop would never advance.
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

// Most tests share m_server, whose time-outs are ten minutes, so a connection it closes within
// seconds was closed on purpose. Tests that need other limits start a server of their own, since
// held connections and pending bodies would disturb the rest.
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
    void logLinesCannotBeForged_data();
    void logLinesCannotBeForged();
    void idleAndHalfSentConnectionsDoNotHoldUpOthers();
    void slowAndIdleClientsAreDropped_data();
    void slowAndIdleClientsAreDropped();
    void connectionsBeyondTheCapGet503();
    void oneAddressCannotTakeEverySlot();
    void bodiesInFlightStayWithinTheBudget();
    void tlsOffersOnlyForwardSecretAeadSuites_data();
    void tlsOffersOnlyForwardSecretAeadSuites();

private:
    std::unique_ptr<ServerProcess> m_server;
    // Started by the first row that needs it and shared by the rows after it.
    std::unique_ptr<ServerProcess> m_hasty; // one-second time-outs
    // Declared before m_tls and so destroyed after it: the files outlast the server that was given
    // them.
    std::unique_ptr<QTemporaryDir> m_tlsDir; // its certificate and key
    std::unique_ptr<ServerProcess> m_tls;    // HTTPS only
};

void ServerHttpTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // Two workers and long time-outs: a server that held a thread per
    // connection would stall behind a few slow clients.
    m_server = std::make_unique<ServerProcess>(QStringList{"--demo", "--threads", "2", "--header-timeout", "10m",
                                                           "--body-timeout", "10m", "--idle-timeout", "10m"});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    // The range and gzip tests put this token into hand-written headers, so it is checked once
    // here.
    QVERIFY(!m_server->tokenFor(QStringLiteral("cmdemo_")).isEmpty());
}

void ServerHttpTest::cleanupTestCase()
{
    m_server.reset();
    m_hasty.reset();
    m_tls.reset();
}

void ServerHttpTest::framing_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");

    // Well-formed but unknown credentials. The login route answers them with 200 and success
    // false, so a 200 below means the whole body was read and reached the route.
    const QByteArray credentials = R"({"emailid":"nobody@example.test","password":"x"})";
    QTest::newRow("plain request") << plainGet << 401 << false;
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /api/clients?dataid=nothing HTTP/1.0\r\n\r\n") << 401 << true;
    // The credentials are 48 bytes, so they travel as six chunks of 7 and one of 6.
    QTest::newRow("chunked body within the limit")
        << loginPost("Transfer-Encoding: chunked\r\n", chunked(credentials, 7)) << 200 << false;
    // When two headers disagree about where the body ends, the bytes after it could be taken for
    // another request. Hence these rows expect a closed connection along with the 400.
    QTest::newRow("Transfer-Encoding and Content-Length")
        << loginPost("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n") << 400 << true;
    QTest::newRow("Content-Length and Transfer-Encoding")
        << loginPost("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n") << 400 << true;
    // The body fits either length: read as 2 bytes, it would leave "{}" behind as the start of a
    // next request.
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
    // One byte over 1 MiB, with a single body byte sent: the refusal must come from the stated
    // length, without waiting for the rest.
    QTest::newRow("Content-Length over 1 MiB") << loginPost("Content-Length: 1048577\r\n", "{") << 413 << true;
    // No length is stated, so the server has to count. Sixteen chunks of 64 KiB make exactly 1
    // MiB, and the seventeenth passes it.
    QTest::newRow("chunked body over 1 MiB")
        << loginPost("Transfer-Encoding: chunked\r\n", chunked(QByteArray(1100 * 1024, ' '), 64 * 1024)) << 413 << true;
    // The size is allowed, so blanks are refused only as not being JSON. The body has been read to
    // its end, and the connection can go on.
    QTest::newRow("body of exactly 1 MiB") << loginPost("Content-Length: 1048576\r\n", QByteArray(1048576, ' ')) << 400 << false;
    // A chunk-size line is held whole until it ends: past 4 KiB it is refused.
    QTest::newRow("chunk extension within the limit")
        << loginPost("Transfer-Encoding: chunked\r\n", QByteArray::number(credentials.size(), 16) + ";x=" + QByteArray(3000, 'e')
                                                           + "\r\n" + credentials + "\r\n0\r\n\r\n") << 200 << false;
    // The line never ends, so the server has to refuse it while still waiting for the line break.
    QTest::newRow("chunk extension past 4 KiB")
        << loginPost("Transfer-Encoding: chunked\r\n", "2;x=" + QByteArray(64 * 1024, 'e')) << 400 << true;
    // The number stays zero however many digits come, so a check of its value alone would not stop
    // this line.
    QTest::newRow("leading zeros past 4 KiB")
        << loginPost("Transfer-Encoding: chunked\r\n", QByteArray(64 * 1024, '0')) << 400 << true;
    QTest::newRow("trailer past 4 KiB")
        << loginPost("Transfer-Encoding: chunked\r\n", "0\r\nX-Trailer: " + QByteArray(64 * 1024, 't')) << 400 << true;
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
    // Failed logins answer 200, so the error text is asked for only from 400 up.
    if (status >= 400)
        QVERIFY2(!QJsonDocument::fromJson(reply.body).object().value("error").toString().isEmpty(), reply.body.constData());
    // The server's own time-outs are ten minutes, so a close within the 15 s waited here belongs
    // to the reply.
    if (closes) {
        QVERIFY(closedByServer(socket));
    } else {
        // A second request on the same connection shows that the server consumed exactly the first
        // one and stands at the start of the next.
        socket.write(plainGet);
        QCOMPARE(readReplies(socket, 1).value(0).status, 401);
    }
}

// curl -X POST with no data sends neither a body nor Content-Length: the
// route sees an empty body, as with Content-Length: 0.
void ServerHttpTest::postWithoutLengthIsAnEmptyBody()
{
    // Were the server to wait for a body, no reply would come within the 30 s of readReplies and
    // the status would be 0.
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
    // All four go out in one write. The login body has to be cut off exactly at its length, or the
    // third request would be misread.
    socket.write(plainGet + loginPost("Content-Length: " + QByteArray::number(credentials.size()) + "\r\n", credentials)
                 + "GET /no/such/address HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + plainGet);
    const QList<RawReply> replies = readReplies(socket, 4);
    QCOMPARE(replies.size(), 4);
    QCOMPARE(replies[0].status, 401);
    QCOMPARE(replies[1].status, 200);
    // The default of true makes a missing or non-boolean field fail the comparison.
    QCOMPARE(QJsonDocument::fromJson(replies[1].body).object().value("success").toBool(true), false);
    QCOMPARE(replies[2].status, 404);
    QCOMPARE(replies[3].status, 401);
}

void ServerHttpTest::apiRepliesIgnoreRange()
{
    // Ends after a header line, without the blank line, so that each use can add a Range header
    // before closing the head.
    const QByteArray get = "GET /api/labours?dataid=cmdemo_ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
        + m_server->tokenFor(QStringLiteral("cmdemo_")).toUtf8() + "\r\n";
    const RawReply whole = exchange(*m_server, get + "\r\n");
    QCOMPARE(whole.status, 200);
    // Makes sure the ranges below lie inside the body, so that a server honouring them would
    // really send less.
    QVERIFY(whole.body.size() > 100);
    for (const QByteArray &range : {QByteArray("bytes=0-10"), QByteArray("bytes=0-1,5-9")}) {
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
    // A weight of 0 means the coding is not acceptable.
    QTest::newRow("gzip refused") << list << QByteArray("gzip;q=0, deflate") << false;
    // The entry that names gzip outweighs the "*", whatever their order.
    QTest::newRow("any but gzip") << list << QByteArray("*, gzip;q=0") << false;
    QTest::newRow("identity") << list << QByteArray("identity") << false;
    // A null array means that the header is left out, which differs from sending it empty.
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
    // The same request without Accept-Encoding is the yardstick for status, type and unpacked
    // content.
    const RawReply plain = exchange(*m_server, get + "\r\n");
    const RawReply reply = exchange(*m_server, get + (acceptEncoding.isNull() ? "" : "Accept-Encoding: " + acceptEncoding + "\r\n") + "\r\n");
    QCOMPARE(reply.status, plain.status);
    QCOMPARE(reply.headers.value("content-encoding"), compressed ? QByteArray("gzip") : QByteArray());
    QCOMPARE(reply.headers.value("content-type"), plain.headers.value("content-type"));
    if (!compressed) {
        QCOMPARE(reply.body, plain.body);
        return;
    }
    // Both forms must name Accept-Encoding in Vary, or a cache could hand the packed reply to a
    // client that did not ask for it.
    QCOMPARE(reply.headers.value("vary"), QByteArray("Accept-Encoding"));
    QCOMPARE(plain.headers.value("vary"), QByteArray("Accept-Encoding"));
    QVERIFY(reply.body.size() < plain.body.size());
    QCOMPARE(gunzip(reply.body), plain.body);
}

void ServerHttpTest::logLinesCannotBeForged_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QString>("written"); // the request's log line after the time
    QTest::addColumn<QString>("forged");  // what must not appear
    // The path is decoded and escaped again for the log, hence the capital %0A. The forged text
    // starts with a real line break, as it would if the decoded path were written raw.
    QTest::newRow("line break in the path") << QByteArray("GET /api/x%0a2020-01-01T00:00:00.000Z%20forged")
                                            << "GET /api/x%0A2020-01-01T00:00:00.000Z%20forged 404" << "\n2020-01-01";
    // The method is not decoded, so its own percent signs become %25. "A404B" is what would appear
    // if %1 in it were filled with the status.
    QTest::newRow("placeholders in the method") << QByteArray("A%1B%2C%3D /api/x")
                                                << "A%251B%252C%253D /api/x 404" << "A404B";
    QTest::newRow("blank and status in the path") << QByteArray("GET /api/labours%20200%25")
                                                  << "GET /api/labours%20200%25 404" << "labours 200%";
}

// A log line is made of the request's fields, escaped, never by filling a
// text that the caller wrote.
void ServerHttpTest::logLinesCannotBeForged()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(QString, written);
    QFETCH(QString, forged);
    QCOMPARE(exchange(*m_server, requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 404);
    QString log;
    const QDeadlineTimer deadline(15000);
    while (!(log = QString::fromUtf8(m_server->output())).contains(written) && !deadline.hasExpired())
        QTest::qWait(50); // the server's output is read as events come
    // "Z " is the end of the time and the line break follows the status directly, so the whole
    // rest of the line is checked.
    QVERIFY2(log.contains(QStringLiteral("Z ") + written + QLatin1Char('\n')), qPrintable(log.right(2000)));
    // Looked for only once the real line has arrived; before that, its absence would prove
    // nothing.
    QVERIFY2(!log.contains(forged), qPrintable(log.right(2000)));
}

// Slow clients cost a socket each, never a worker: with two workers and long
// time-outs, ordinary requests still get through.
void ServerHttpTest::idleAndHalfSentConnectionsDoNotHoldUpOthers()
{
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    // In turn idle, stopped within the header and stopped within the body: 40 of each, against two
    // workers.
    for (int i = 0; i < 120; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QVERIFY(connectTo(*socket, *m_server));
        if (i % 3 == 1)
            socket->write("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: te");
        else if (i % 3 == 2)
            socket->write(loginPost("Content-Length: 100\r\n", "{\"emailid\":"));
        socket->flush();
        // Held until the test ends, so that all 120 connections are still open during the two
        // requests below.
        slow.push_back(std::move(socket));
    }
    // The slow clients have ten minutes before they time out, so an answer within 20 s cannot be
    // owed to their being dropped.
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
    // The chunk announces hex 10, which is 16 bytes, but only 11 follow.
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
    // Only the close counts here; whatever the server may send before it is not looked at.
    QVERIFY(closedByServer(socket));
}

void ServerHttpTest::connectionsBeyondTheCapGet503()
{
    // A server of its own, so that connections from other tests do not take any of the three
    // slots.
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
    // Each try uses a new connection that is given up at once. Any status but 503 ends the loop,
    // and the comparison below then judges it.
    while ((status = exchange(capped, plainGet).status) == 503 && !deadline.hasExpired())
        QTest::qWait(50);
    QCOMPARE(status, 401);
}

// One caller address holds at most --max-connections-per-address; and once a
// quarter of the slots is left, an address that holds many gets no more while
// a new caller still gets in.
void ServerHttpTest::oneAddressCannotTakeEverySlot()
{
    // The numbers let the rule for the last quarter act first: three quarters of 40 is 30, still
    // below the 32 allowed per address.
    ServerProcess capped({"--max-connections", "40", "--max-connections-per-address", "32"});
    QVERIFY2(capped.isRunning(), qPrintable(capped.failure()));
    // Binding picks the caller address the server sees. A null pointer stands for failure, since
    // QVERIFY cannot be used in a lambda that returns a value.
    const auto connectFrom = [&](const char *address) {
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->bind(QHostAddress(QString::fromLatin1(address))))
            return std::unique_ptr<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(capped.port()));
        if (!socket->waitForConnected(10000))
            return std::unique_ptr<QTcpSocket>();
        return socket;
    };
    const auto statusOf = [&](QTcpSocket &socket) {
        socket.write(plainGet);
        return readReplies(socket, 1).value(0).status;
    };
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 29; ++i) {
        held.push_back(connectFrom("127.0.0.2"));
        QVERIFY(held.back());
        QCOMPARE(statusOf(*held.back()), 401); // answered: the server has counted it
    }
    // 29 of 40 open, so more than three quarters with the next: the address
    // holding 29 is refused, a new caller is not.
    held.push_back(connectFrom("127.0.0.3"));
    // This is the 30th connection, let in because its address holds no other. The next one from
    // the first address is refused although 10 slots are free.
    QCOMPARE(statusOf(*held.back()), 401);
    auto refused = connectFrom("127.0.0.2");
    QVERIFY(refused);
    QCOMPARE(statusOf(*refused), 503);

    // Below three quarters, the cap per address is what holds.
    ServerProcess perAddress({"--max-connections-per-address", "3"});
    QVERIFY2(perAddress.isRunning(), qPrintable(perAddress.failure()));
    std::vector<std::unique_ptr<QTcpSocket>> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(three.back()->bind(QHostAddress(QStringLiteral("127.0.0.4"))));
        QVERIFY(connectTo(*three.back(), perAddress));
        three.back()->write(plainGet);
        QCOMPARE(readReplies(*three.back(), 1).value(0).status, 401);
    }
    // Sent from the address that already holds three, with more than enough room left in all.
    RawRequest fourth{"GET", QStringLiteral("api/clients?dataid=nothing"), {}, {}};
    fourth.from = QHostAddress(QStringLiteral("127.0.0.4"));
    const HttpReply full = rawHttp(perAddress.port(), fourth);
    QCOMPARE(full.status, 503);
    // The wording tells this refusal apart from the one for a full server, which has the same
    // status.
    QVERIFY2(full.error().contains("this address"), qPrintable(full.error()));
    fourth.from = QHostAddress(QStringLiteral("127.0.0.5"));
    QCOMPARE(rawHttp(perAddress.port(), fourth).status, 401);
}

// Bodies still arriving share one budget (--max-body-memory): a body that
// finds no room is answered 503 at once, while reads and requests whose whole
// body is already there go on; a body that ends gives its room back.
void ServerHttpTest::bodiesInFlightStayWithinTheBudget()
{
    // The long body time-out keeps the pending bodies in place, so that room comes back only when
    // a client goes.
    ServerProcess budget({"--max-body-memory", "1", "--body-timeout", "10m"});
    QVERIFY2(budget.isRunning(), qPrintable(budget.failure()));
    // States 400000 bytes but sends 11. Two of these claim 800000 of the 1048576 bytes and a third
    // would make 1200000, so room is counted by the stated length and not by what has arrived.
    const QByteArray halfBody = loginPost("Content-Length: 400000\r\n", "{\"emailid\":");
    std::vector<std::unique_ptr<QTcpSocket>> pending;
    for (int i = 0; i < 2; ++i) {
        pending.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(connectTo(*pending.back(), budget));
        pending.back()->write(halfBody);
        // Says only that the bytes left this process, not that the server has read them; hence the
        // retries below.
        QVERIFY(pending.back()->waitForBytesWritten(10000));
    }
    // The third would pass 1 MiB: refused at once. (Asked again until the
    // server has read the first two headers; a try that came first holds its
    // room only until it is given up.)
    const auto answerWithin = [&](const QByteArray &request, int ms) {
        // Gives 0 when no status line came in time, which here means that the body was let in and
        // the server is waiting for the rest.
        QTcpSocket socket;
        if (!connectTo(socket, budget))
            return 0;
        socket.write(request);
        QByteArray head;
        const QDeadlineTimer wait(ms);
        while (!head.contains("\r\n") && !wait.hasExpired() && socket.waitForReadyRead(int(std::max<qint64>(1, wait.remainingTime()))))
            head += socket.readAll();
        // Drops the connection at once, so that a try that was let in does not keep its room.
        socket.abort();
        // "HTTP/1.1 " is nine characters long, and the three digits of the status follow.
        return head.startsWith("HTTP/1.1 ") ? head.mid(9, 3).toInt() : 0;
    };
    int status = 0;
    const QDeadlineTimer deadline(15000);
    while ((status = answerWithin(halfBody, 1000)) != 503 && !deadline.hasExpired())
        QTest::qWait(50);
    QCOMPARE(status, 503);
    // Each chunk is hex 40000, or 262144 bytes. With 800000 bytes claimed only 248576 are left, so
    // a body without a stated length runs out of room as its chunks come in.
    const QByteArray chunkedHalf = loginPost("Transfer-Encoding: chunked\r\n", "40000\r\n" + QByteArray(262144, ' ') + "\r\n"
                                             + "40000\r\n" + QByteArray(262144, ' ') + "\r\n");
    QCOMPARE(exchange(budget, chunkedHalf).status, 503);
    // Whatever needs no room of the budget is served meanwhile.
    const QByteArray credentials = R"({"emailid":"nobody@example.test","password":"x"})";
    QCOMPARE(exchange(budget, plainGet).status, 401);
    QCOMPARE(exchange(budget, loginPost("Content-Length: " + QByteArray::number(credentials.size()) + "\r\n", credentials)).status, 200);

    // One pending body ends (its client goes): its room is free again.
    pending.front()->abort();
    pending.erase(pending.begin());
    // Blanks after the object are allowed in JSON, so this is a valid login of 400037 bytes. It
    // fits beside one pending body but not beside two.
    const QByteArray whole = "{\"emailid\":\"a@b.test\",\"password\":\"x\"}" + QByteArray(400000, ' ');
    const QDeadlineTimer again(15000);
    while ((status = exchange(budget, loginPost("Content-Length: " + QByteArray::number(whole.size()) + "\r\n", whole)).status) == 503
           && !again.hasExpired())
        QTest::qWait(50);
    // 200 means that the large body was let in and read to its end, not merely that it escaped the
    // 503.
    QCOMPARE(status, 200);
}

void ServerHttpTest::tlsOffersOnlyForwardSecretAeadSuites_data()
{
    QTest::addColumn<QString>("protocol"); // "1.2" or "1.3"
    QTest::addColumn<QString>("cipher");   // the one suite the client offers on 1.2 (OpenSSL's name)
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.2 AES128-SHA, no forward secrecy") << "1.2" << "AES128-SHA" << false;
    QTest::newRow("1.2 AES256-GCM-SHA384, no forward secrecy") << "1.2" << "AES256-GCM-SHA384" << false;
    QTest::newRow("1.2 ECDHE-RSA-AES128-SHA, no AEAD") << "1.2" << "ECDHE-RSA-AES128-SHA" << false;
    // The accepted 1.2 suites are ECDHE-RSA ones, in line with the RSA key made below; the
    // certificate has to suit the suite for a handshake to succeed.
    QTest::newRow("1.2 ECDHE-RSA-AES128-GCM-SHA256") << "1.2" << "ECDHE-RSA-AES128-GCM-SHA256" << true;
    QTest::newRow("1.2 ECDHE-RSA-CHACHA20-POLY1305") << "1.2" << "ECDHE-RSA-CHACHA20-POLY1305" << true;
    // The cipher column is not used for 1.3, where all suites are AEAD and the key exchange is not
    // part of the suite's name.
    QTest::newRow("1.3") << "1.3" << "" << true;
}

void ServerHttpTest::tlsOffersOnlyForwardSecretAeadSuites()
{
    QFETCH(QString, protocol);
    QFETCH(QString, cipher);
    QFETCH(bool, accepted);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend in Qt here");
    // Done once, by the first row that gets here. If it fails, m_tlsDir is already set and later
    // rows skip this block, which is why m_tls is checked again after it.
    if (!m_tlsDir) {
        m_tlsDir = std::make_unique<QTemporaryDir>();
        QProcess openssl;
        // A self-signed certificate, with -nodes leaving the key without a passphrase.
        openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                                  "-keyout", m_tlsDir->filePath("server.key"), "-out", m_tlsDir->filePath("server.pem")});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        m_tls = std::make_unique<ServerProcess>(QStringList{"--tls-cert", m_tlsDir->filePath("server.pem"), "--tls-key",
                                                            m_tlsDir->filePath("server.key")});
        QVERIFY2(m_tls->isRunning(), qPrintable(m_tls->failure()));
    }
    QVERIFY(m_tls && m_tls->isRunning());
    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The certificate is self-signed, so checking it would fail the handshake for a reason
    // unrelated to cipher suites.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (protocol == QLatin1String("1.2")) {
        // Exactly 1.2: if the client could move up to 1.3, the connection would succeed without
        // the suite under test.
        config.setProtocol(QSsl::TlsV1_2);
        const QSslCipher only(cipher);
        // A suite that Qt does not know would make the handshake fail on the client's side and let
        // a "not accepted" row pass for nothing.
        QVERIFY2(!only.isNull(), qPrintable(cipher));
        // With a single suite on offer, the outcome of the handshake is the server's answer about
        // that suite.
        config.setCiphers({only});
    } else {
        config.setProtocol(QSsl::TlsV1_3);
    }
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_tls->port()));
    const bool encrypted = socket.waitForEncrypted(15000);
    QCOMPARE(encrypted, accepted);
    if (accepted) {
        // readReplies() works on the encrypted socket as well, since QSslSocket is a QTcpSocket
        // that hands out decrypted bytes.
        socket.write(plainGet);
        QCOMPARE(readReplies(socket, 1).value(0).status, 401);
    }
}

CREWMARK_TEST_GUILESS_MAIN(ServerHttpTest)
#include "tst_server_http.moc"
