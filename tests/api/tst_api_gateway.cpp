// The transport pieces every call shares: reply decoding by charset, SQL
// literals, and the gateway's attempt sequences against a scripted server.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

#include "net/datas.h"
#include "session/global.h"
#include "net/reply_decoding.h"
#include "net/sql_literal.h"
#include "scriptable_http_server.h"
#include "sql_literal_reader.h"
#include "test_program.h"

using Response = ScriptableHttpServer::Response;

namespace {

// The tests point the gateway at a local scripted server and tell its two addresses apart by path.
// With the prefix set to "gw/", a first attempt lands on /gw/getdata.php and a retry on
// /backend/getdata.php. If both prefixes were the same, the per-address request counts would mean
// nothing.
const QByteArray kFirst = "/gw/getdata.php";           // serverUrl + gatewayPrefix
const QByteArray kFallback = "/backend/getdata.php";   // serverUrl + "backend/"

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init() and cleanup() run around every row, so scripted replies and recorded requests
// never carry over from one row to the next. Gateway tests script m_server by path, run a
// coroutine to its end with QCoro::waitFor, then compare the result and often the requests the
// server saw.
class TestGateway : public QObject {
    Q_OBJECT

    ScriptableHttpServer *m_server = nullptr;

private slots:
    void init()
    {
        m_server = new ScriptableHttpServer(this);
        QVERIFY(m_server->listen());
        // The gateway reads its address from these globals at run time, so tests that overwrite
        // serverUrl need no restore of their own: the next init() sets it again.
        global::serverUrl = m_server->baseUrl();
        // A prefix of its own, so that the first address and the fallback
        // address can be told apart.
        global::gatewayPrefix = QStringLiteral("gw/");
    }
    void cleanup()
    {
        // The pointer may already be null here, because unreachableServer() deletes the server
        // itself. Deleting null does nothing, while a stale pointer would be freed twice.
        delete m_server;
        m_server = nullptr;
        global::gatewayPrefix = QStringLiteral("backend/");
    }

    // The columns must be streamed in the order they are added. The rows fix three rules: a
    // recognised charset decides the decoding, an unrecognised one falls back to Latin-1, and with
    // no charset JSON is UTF-8 and everything else Latin-1.
    void charsetTable_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        const QByteArray utf8 = "caf\xC3\xA9";   // "café" in UTF-8
        const QString cafe = QStringLiteral("caf\u00E9");
        // Latin-1 maps each byte to one character, so the two bytes C3 A9 become U+00C3 and U+00A9
        // instead of the single U+00E9.
        const QString cafeAsLatin1 = QStringLiteral("caf\u00C3\u00A9");
        QTest::newRow("json, no charset: UTF-8") << QByteArray("application/json") << utf8 << true << cafe;
        QTest::newRow("json in capitals") << QByteArray("Application/JSON") << utf8 << true << cafe;
        QTest::newRow("json with another parameter") << QByteArray("application/json; v=2") << utf8 << true << cafe;
        // C3 opens a two-byte sequence, but "(" is not a continuation byte. Decoding has to fail
        // here, not substitute a replacement character.
        QTest::newRow("json, malformed UTF-8") << QByteArray("application/json") << QByteArray("caf\xC3(") << false << QString();
        QTest::newRow("text, no charset: Latin-1") << QByteArray("text/plain") << utf8 << true << cafeAsLatin1;
        QTest::newRow("no header: Latin-1") << QByteArray() << utf8 << true << cafeAsLatin1;
        QTest::newRow("charset utf-8") << QByteArray("text/html; charset=UTF-8") << utf8 << true << cafe;
        QTest::newRow("quoted charset") << QByteArray("text/html; charset=\"utf-8\"") << utf8 << true << cafe;
        QTest::newRow("alias csUTF8") << QByteArray("text/plain;charset=csUTF8") << utf8 << true << cafe;
        QTest::newRow("charset utf-8, malformed") << QByteArray("text/plain; charset=utf-8") << QByteArray("\xFF") << false << QString();
        // The name without the hyphen is not recognised, and a charset that is present but unknown
        // still switches off the JSON default. The result is therefore Latin-1 even for
        // application/json.
        QTest::newRow("unregistered utf8: Latin-1") << QByteArray("application/json; charset=utf8") << utf8 << true << cafeAsLatin1;
        QTest::newRow("unknown charset: Latin-1") << QByteArray("text/plain; charset=windows-1252") << utf8 << true << cafeAsLatin1;
        QTest::newRow("json with latin1 charset") << QByteArray("application/json; charset=iso-8859-1") << utf8 << true << cafeAsLatin1;
        QTest::newRow("alias latin1") << QByteArray("text/plain; charset=latin1") << QByteArray("caf\xE9") << true << cafe;
        QTest::newRow("alias ISO_8859-1:1987") << QByteArray("text/plain; charset=ISO_8859-1:1987") << QByteArray("caf\xE9") << true << cafe;
        QTest::newRow("us-ascii") << QByteArray("text/plain; charset=us-ascii") << QByteArray("cafe") << true << QStringLiteral("cafe");
        QTest::newRow("us-ascii, byte above 127") << QByteArray("text/plain; charset=US-ASCII") << QByteArray("caf\xE9") << false << QString();
        QTest::newRow("alias ISO646-US, byte above 127") << QByteArray("text/plain; charset=ISO646-US") << utf8 << false << QString();
        QTest::newRow("alias ANSI_X3.4-1968") << QByteArray("text/plain; charset=ansi_x3.4-1968") << QByteArray("ok") << true << QStringLiteral("ok");
    }
    void charsetTable()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        const net::DecodedText decoded = net::decodeBody(body, contentType);
        QCOMPARE(decoded.ok, ok);
        // A failed decoding must carry an error message; its text is deliberately left uncompared.
        if (ok)
            QCOMPARE(decoded.text, text);
        else
            QVERIFY(!decoded.error.isEmpty());
    }

    // The same table seen through the gateway: rows decoded by the reply's charset.
    void rowsAreDecodedByCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QList<Row>>("rows");
        const QByteArray body = "[{\"name\": \"caf\xC3\xA9\"}]";
        QTest::newRow("json: UTF-8") << QByteArray("application/json") << QList<Row>{Row{{"name", QStringLiteral("caf\u00E9")}}};
        QTest::newRow("html: Latin-1") << QByteArray("text/html") << QList<Row>{Row{{"name", QStringLiteral("caf\u00C3\u00A9")}}};
        // C3 and A9 are above 127, so us-ascii decoding fails and fetchRows() reports that as an
        // empty list.
        QTest::newRow("ascii: decoding error") << QByteArray("application/json; charset=us-ascii") << QList<Row>{};
    }
    void rowsAreDecodedByCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QList<Row>, rows);
        m_server->on(kFirst, Response::text(200, contentType, "[{\"name\": \"caf\xC3\xA9\"}]"));
        QCOMPARE(QCoro::waitFor(datas::fetchRows("SELECT 1")), rows);
    }

    void stringLiterals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "Ali" << "'Ali'";
        QTest::newRow("single quote") << "O'Neil" << "'O\\'Neil'";
        QTest::newRow("double quote") << "say \"hi\"" << "'say \\\"hi\\\"'";
        QTest::newRow("backslash") << "a\\b" << "'a\\\\b'";
        // The value is two characters, a backslash and a quote. The backslash is doubled and the
        // quote gets its own backslash, giving three backslashes before the inner quote. Escaping
        // in two passes in the wrong order would double the backslash added for the quote.
        QTest::newRow("backslash before quote") << "\\'" << "'\\\\\\''";
        // The value is built from QChar(0) because a C string literal would end at the NUL.
        QTest::newRow("NUL") << QString(QChar(0)) + "x" << "'\\0x'";
        QTest::newRow("line breaks") << "a\nb\rc" << "'a\\nb\\rc'";
        QTest::newRow("Ctrl-Z") << QString("a") + QChar(0x1A) << "'a\\Z'";
        // These are wildcards only inside LIKE, so sqlString() leaves them alone. Code that wants
        // them matched literally in a pattern must escape them separately.
        QTest::newRow("percent and underscore kept") << "5%_x" << "'5%_x'";
        QTest::newRow("non-ASCII") << QStringLiteral("\u0645\u062D\u0645\u062F") << QStringLiteral("'\u0645\u062D\u0645\u062F'");
        QTest::newRow("injection") << "x' OR '1'='1" << "'x\\' OR \\'1\\'=\\'1'";
    }
    void stringLiterals()
    {
        QFETCH(QString, value);
        QFETCH(QString, literal);
        QCOMPARE(net::sqlString(value), literal);
        // Reading the literal back must give exactly one string equal to the input. This shows
        // that no quote inside the value ends the literal early, as in the injection row.
        QCOMPARE(sqlStringLiterals(literal), std::optional<QStringList>(QStringList{value}));
    }

    void numbersAndTableNames()
    {
        QCOMPARE(net::sqlNumber(10000), std::optional<QString>("10000"));
        QCOMPARE(net::sqlNumber(1.5), std::optional<QString>("1.5"));
        QCOMPARE(net::sqlNumber(-0.25), std::optional<QString>("-0.25"));
        QCOMPARE(net::sqlNumber(0.1), std::optional<QString>("0.1"));
        // Large values are written out in full digits, not in exponent form.
        QCOMPARE(net::sqlNumber(1e21), std::optional<QString>("1000000000000000000000"));
        QCOMPARE(net::sqlNumber(-0.0), std::optional<QString>("0"));
        // NaN and infinity have no SQL number to stand for them, so callers get an empty optional
        // and must handle it.
        QCOMPARE(net::sqlNumber(qQNaN()), std::nullopt);
        QCOMPARE(net::sqlNumber(qInf()), std::nullopt);
        QCOMPARE(net::companyTable("cmdemo_", "labours"), std::optional<QString>("`cmdemo_labours`"));
        // A backtick inside the prefix would close the quoted identifier, so the name is refused,
        // not escaped. A space or an empty prefix is refused as well.
        QCOMPARE(net::companyTable("cm`x", "labours"), std::nullopt);
        QCOMPARE(net::companyTable("cm x", "labours"), std::nullopt);
        QCOMPARE(net::companyTable("", "labours"), std::nullopt);
    }

    // First address, fallback address, what datas() gives back, and how many
    // requests each address received.
    void attemptSequences_data()
    {
        QTest::addColumn<QList<Response>>("first");
        QTest::addColumn<QList<Response>>("fallback");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("fallbackCount");
        const Response rows = Response::json("[{\"id\": 1}]");
        const Response drop = Response::dropMidReply();
        QTest::newRow("200 at once")
            << QList<Response>{rows} << QList<Response>{} << 200 << rows.body << 1 << 0;
        QTest::newRow("404, then the retry's 200")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{rows} << 200 << rows.body << 1 << 1;
        QTest::newRow("404, the retry's 500 is final")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{Response::json("oops", 500)}
            << 500 << QByteArray("oops") << 1 << 1;
        QTest::newRow("404, the retry drops, the third answers")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{drop, rows} << 200 << rows.body << 1 << 2;
        // No reply ever completed on the fallback, so the gateway supplies status 500 and the body
        // "[]" itself. The total is 1 + 2 = 3 requests, the upper limit.
        QTest::newRow("404, the retry drops, the third drops too")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{drop, drop} << 500 << QByteArray("[]") << 1 << 2;
        QTest::newRow("dropped, the retry's 404 is final")
            << QList<Response>{drop} << QList<Response>{Response::json("gone", 404)} << 404 << QByteArray("gone") << 1 << 1;
        // Compare with the 404 case above: here the first attempt already dropped, so the second
        // drop ends the sequence at 1 + 1 requests.
        QTest::newRow("dropped twice")
            << QList<Response>{drop} << QList<Response>{drop} << 500 << QByteArray("[]") << 1 << 1;
        QTest::newRow("dropped, then 200")
            << QList<Response>{drop} << QList<Response>{rows} << 200 << rows.body << 1 << 1;
    }
    void attemptSequences()
    {
        QFETCH(QList<Response>, first);
        QFETCH(QList<Response>, fallback);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, firstCount);
        QFETCH(int, fallbackCount);
        m_server->on(kFirst, first);
        m_server->on(kFallback, fallback);

        const datas::Reply reply = QCoro::waitFor(datas::datas("SELECT 1"));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        QCOMPARE(m_server->requestsTo(kFirst).size(), firstCount);
        QCOMPARE(m_server->requestsTo(kFallback).size(), fallbackCount);
        // The total must equal the two counts together, which rules out requests to some other
        // path.
        QCOMPARE(m_server->requests().size(), firstCount + fallbackCount);
        QVERIFY(m_server->requests().size() <= 3);
    }

    void requestShape()
    {
        m_server->on(kFirst, Response::json("[]"));
        // Whitespace around the statement is trimmed, while the spaces inside it must survive. The
        // + has to be percent-encoded, since form decoding reads a bare + as a space.
        QCoro::waitFor(datas::datas("  \n SELECT * FROM `cmdemo_clients` WHERE a = 'x + y & z=1'\t "));
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, kFirst);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Access-Control-Allow-Origin"), QByteArray("*"));
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(!request.body.contains('&'));   // one field: the statement's own & is encoded
        QCOMPARE(request.formField("coder"), QStringLiteral("SELECT * FROM `cmdemo_clients` WHERE a = 'x + y & z=1'"));
    }

    void timedOutAttemptIsRetried()
    {
        m_server->on(kFirst, Response::stall());
        m_server->on(kFallback, Response::json("[{\"id\": 5}, {\"id\": 4}]"));
        QElapsedTimer clock;
        clock.start();
        const QList<Row> rows = QCoro::waitFor(datas::fetchRows("SELECT * FROM `cmdemo_labours`"));
        // The limit sits 100 ms under the eight seconds to leave room for timer inaccuracy.
        QVERIFY2(clock.elapsed() >= 7900, "the first attempt waits its 8 seconds");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The ids run 5 then 4, so any reordering of the rows would show.
        QCOMPARE(rows, (QList<Row>{Row{{"id", 5}}, Row{{"id", 4}}}));
        QCOMPARE(m_server->requests().size(), 2);
    }

    void unreachableServer()
    {
        // The address must be copied before the server is deleted.
        const QString url = m_server->baseUrl();
        delete m_server;   // nothing listens there any more
        m_server = nullptr;
        global::serverUrl = url;
        const datas::Reply reply = QCoro::waitFor(datas::datas("SELECT 1"));
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, QByteArray("[]"));
        QCOMPARE(QCoro::waitFor(datas::fetchRows("SELECT 1")), QList<Row>{});
        // For datasid() a total failure is the string "0", not an empty string.
        QCOMPARE(QCoro::waitFor(datas::datasid("INSERT")), QStringLiteral("0"));
    }

    void malformedAddress_data()
    {
        QTest::addColumn<QString>("serverUrl");
        QTest::newRow("empty") << "";
        // Without a scheme, the text before the colon is parsed as one, so this is not an HTTP
        // address.
        QTest::newRow("no scheme") << "localhost:1/";
        QTest::newRow("file scheme") << "file:///tmp/";
        QTest::newRow("garbage") << "http://[::1/";
    }
    void malformedAddress()
    {
        QFETCH(QString, serverUrl);
        global::serverUrl = serverUrl;
        const datas::Reply reply = QCoro::waitFor(datas::datas("SELECT 1"));
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, QByteArray("[]"));
        QCOMPARE(QCoro::waitFor(datas::datasid("INSERT")), QStringLiteral("0"));
        // The server from init() is still listening, so zero requests shows that nothing was sent
        // to it.
        QCOMPARE(m_server->requests().size(), 0);
    }

    void rowShapes_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("array of objects") << Response::json("[{\"a\": 1}, {\"a\": null}]") << 2;
        QTest::newRow("empty array") << Response::json("[]") << 0;
        QTest::newRow("array of numbers") << Response::json("[1, 2]") << 0;
        // One element that is not an object discards the whole reply: the result is 0 rows, not 1.
        QTest::newRow("one element not an object") << Response::json("[{\"a\": 1}, 3]") << 0;
        QTest::newRow("error object") << Response::json("{\"error\": \"x\"}") << 0;
        QTest::newRow("not JSON") << Response::json("<html>") << 0;
        QTest::newRow("a bare number") << Response::json("42") << 0;
        QTest::newRow("empty body") << Response::json("") << 0;
        // The body is a valid row array, yet the error status alone makes the result empty.
        QTest::newRow("status 500 with rows") << Response::json("[{\"a\": 1}]", 500) << 0;
    }
    void rowShapes()
    {
        QFETCH(Response, reply);
        QFETCH(int, rowCount);
        m_server->on(kFirst, reply);
        // Both addresses give the same reply, so the expected count holds whether or not the
        // gateway retries.
        m_server->on(kFallback, reply);
        QCOMPARE(QCoro::waitFor(datas::fetchRows("SELECT 1")).size(), rowCount);
    }

    void insertIds_data()
    {
        QTest::addColumn<QList<Response>>("first");
        QTest::addColumn<QList<Response>>("fallback");
        QTest::addColumn<QString>("id");
        QTest::newRow("trimmed body") << QList<Response>{Response::text(200, "text/html", "17\n")} << QList<Response>{} << "17";
        // Unlike fetchRows(), datasid() returns the retry's body even with status 500, trimmed
        // from " err " to "err". A result other than "0" is therefore not proof of a numeric id.
        QTest::newRow("retry's body whatever its status")
            << QList<Response>{Response::text(404, "text/html", "nope")} << QList<Response>{Response::text(500, "text/html", " err ")} << "err";
        QTest::newRow("retry answers 42")
            << QList<Response>{Response::text(503, "text/html", "")} << QList<Response>{Response::text(200, "text/plain", "42")} << "42";
        QTest::newRow("every attempt fails")
            << QList<Response>{Response::dropMidReply()} << QList<Response>{Response::dropMidReply()} << "0";
        // Byte E9 is not ASCII, so decoding fails and the result is "0", although the status was
        // 200.
        QTest::newRow("undecodable body") << QList<Response>{Response::text(200, "text/plain; charset=us-ascii", "4\xE9")} << QList<Response>{} << "0";
    }
    void insertIds()
    {
        QFETCH(QList<Response>, first);
        QFETCH(QList<Response>, fallback);
        QFETCH(QString, id);
        m_server->on("/gw/getdatasid.php", first);
        m_server->on("/backend/getdatasid.php", fallback);
        QCOMPARE(QCoro::waitFor(datas::datasid("INSERT INTO `cmdemo_clients` (a) VALUES ('b')")), id);
        QVERIFY(m_server->requests().size() <= 3);
    }
};

// The .moc include below has to stay, because the Q_OBJECT class is defined in a .cpp file and its
// generated meta-object code is compiled from there.
CREWMARK_TEST_GUILESS_MAIN(TestGateway)
#include "tst_api_gateway.moc"
