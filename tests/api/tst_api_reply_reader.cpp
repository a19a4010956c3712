// Reply bytes read straight into records: the same records as the rows read
// by QJsonDocument and each record's fromJson, for every kind of value a row
// may hold; all or nothing for a reply that is not a JSON array of objects.

#include <QTest>

#include <atomic>
#include <functional>

#include <QtConcurrent/QtConcurrentRun>

#include "models/client.h"
#include "models/deployment.h"
#include "models/invoice.h"
#include "models/labour.h"
#include "models/timesheet.h"
#include "net/json_row_reader.h"
#include "net/record_list.h"
#include "test_program.h"

namespace {

// Counts what the fast reader hands over.
class CountingSink final : public net::RowSink {
public:
    int rows = 0;
    void beginRow() override {}
    // Values are dropped because the slots using this sink look at one thing, whether
    // readJsonRows() accepts the bytes; what the values become is checked through the records.
    void value(int, FieldValue &&) override {}
    void endRow() override { ++rows; }
};

// The reference: QJsonDocument rows, then fromJson.
template<typename Record>
std::optional<QList<Record>> referenceRecords(const QByteArray &body, const QByteArray &type)
{
    // An empty optional means the whole reply was refused, while an engaged one with no rows is a
    // proper empty list. The two must stay apart, since the malformed cases test for the first and
    // "[]" gives the second.
    const std::optional<QList<QJsonObject>> rows = net::rowsFromJsonBody(body, type);
    if (!rows)
        return std::nullopt;
    return net::recordsFromRows<Record>(*rows);
}

// Reads one body both ways and compares record by record with the record type's own operator==. A
// failed check marks the test as failed but leaves this helper alone: the calling slot goes on
// with its next record type, so one bad body may report several failures.
template<typename Record>
void compareWithReference(const QByteArray &body, const QByteArray &type)
{
    // The reference must itself accept the body. Without this check a body refused by both readers
    // would have no list to compare.
    const std::optional<QList<Record>> expected = referenceRecords<Record>(body, type);
    QVERIFY(expected);
    const std::optional<QList<Record>> read = net::recordsFromJsonBody<Record>(body, type);
    QVERIFY(read);
    // Sizes are compared before the loop, which indexes both lists with the same i; with unequal
    // sizes expected->at(i) could run past the end.
    QCOMPARE(read->size(), expected->size());
    for (qsizetype i = 0; i < read->size(); ++i)
        QVERIFY2(read->at(i) == expected->at(i), qPrintable(QStringLiteral("row %1 differs").arg(i)));
}

// The same bytes in a buffer with room past the end (read in place) and in one
// without (copied first).
QList<QByteArray> bothBuffers(const QByteArray &body)
{
    // reserve() comes before append(), so the bytes land in a block that already has
    // kJsonReadPadding spare bytes after them. Putting the array into the returned list shares
    // that block instead of copying it, so the spare room is still there for the caller. The
    // second array is a deep copy made from pointer and length, which carries no reserved room
    // over.
    QByteArray roomy;
    roomy.reserve(body.size() + net::kJsonReadPadding);
    roomy.append(body);
    return {roomy, QByteArray(body.constData(), body.size())};
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one named the same plus
// _data, which supplies its rows. The reference path through QJsonDocument decides what is right
// for most bodies; fixed values are spelled out where the charset, the list's growth or the
// sharing of texts is the point.
class TestReplyReader : public QObject {
    Q_OBJECT

private slots:
    // Every body here is read by the fast reader itself (not handed on to
    // QJsonDocument), and gives exactly the records of the reference.
    void sameRecordsAsTheRowReader_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Must come back as an engaged optional holding no records, not as a refusal.
        QTest::newRow("empty list") << QByteArray("[]");
        // A row without keys still counts as a record, so the list has one default record. Blanks
        // around the brackets and a line break at the end are allowed by JSON.
        QTest::newRow("empty row") << QByteArray(" [ {} ] \n");
        QTest::newRow("ordinary worker") << QByteArray(
            R"([{"id": 12, "badge_no": "LB-12", "first_name": "Ravi", "last_name": "Kumar", "nationality": "India",)"
            R"( "trade_name": "Mason", "skill_level": "Skilled", "mobile": "9", "passport_no": "P1",)"
            R"( "passport_expiry": "2028-01-01", "national_id": "N1", "id_expiry": "2027-01-01", "visa_status": "Valid",)"
            R"( "visa_expiry": "2026-12-31", "hourly_cost_rate": "1.75", "hourly_billing_rate": 4, "camp_location": "Camp B",)"
            R"( "status": "Deployed", "notes": null}])");
        // An integer may be written as a fraction or with an exponent: 12.0 is 12, 1.5e1 is 15 and
        // 0.1e1 is 1. The edges are here too: 9.2e18 is just below 2^63, -9223372036854775808 is
        // the lowest 64-bit integer, and 9007199254740993 is 2^53 + 1, which a double cannot hold
        // exactly.
        QTest::newRow("whole numbers in every spelling") << QByteArray(
            R"([{"id": 12.0, "credit_limit": 1e2}, {"id": 1.5e1, "credit_limit": -0}, {"id": -0.0, "credit_limit": 0.1e1},)"
            R"( {"id": 9.2e18, "credit_limit": 1E+2}, {"id": -9223372036854775808, "credit_limit": 9007199254740993}])");
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, and
        // 18446744073709551615 is the unsigned limit. The remaining numbers are larger still, so
        // they cannot be carried as integers and must end up as the reference has them, in number
        // fields and text fields alike.
        QTest::newRow("numbers beyond 64 bits") << QByteArray(
            R"([{"id": 9223372036854775808, "badge_no": 18446744073709551615, "company_name": 99999999999999999999},)"
            R"( {"id": 1e19, "badge_no": 1e21, "company_name": 123456789012345678901234567890}])");
        // 5e-324 is the smallest positive double and 0.30000000000000004 needs all its 17 digits
        // to be told from 0.3, so a reader that rounds or shortens shows up here. The texts add
        // blanks around a number and a comma between thousands.
        QTest::newRow("fractions as text and as numbers") << QByteArray(
            R"([{"id": 12.5, "badge_no": 12.5, "credit_limit": 5e-324, "hourly_cost_rate": 0.1, "company_name": 1e-7},)"
            R"( {"id": "17.0", "badge_no": 0.30000000000000004, "hourly_cost_rate": " 2.75 ", "credit_limit": "1,500"}])");
        // Number fields given as text: blanks, a hexadecimal spelling, signs, a value beyond 32
        // bits and no digits at all. What each becomes is settled by the reference, not written
        // down here.
        QTest::newRow("integers as text") << QByteArray(
            R"([{"id": " 17 "}, {"id": "0x1F"}, {"id": "-5"}, {"id": "+3"}, {"id": "99999999999"}, {"id": ""}])");
        QTest::newRow("yes/no and null") << QByteArray(
            R"([{"id": true, "badge_no": false, "trade_name": null, "credit_limit": true, "company_name": null}])");
        // The nested keys are out of order (z before a, b before a) and 1.50 has a spare zero.
        // QJsonObject sorts its keys and holds numbers as values, so a field filled by copying the
        // raw bytes would not match the reference. The deep value under "unread" has to be passed
        // over whole.
        QTest::newRow("arrays and objects as values") << QByteArray(
            R"([{"badge_no": [1, "a", {"z": 1, "a": [true, null]}], "trade_name": {"b": 2, "a": 1.50}, "id": [7],)"
            R"( "unread": {"deep": [[[{}]]]}, "credit_limit": {"x": 1}}])");
        QTest::newRow("escapes in texts and keys") << QByteArray(
            "[{\"badge\\u005fno\": \"LB\\u002d1\", \"first_name\": \"Jos\\u00e9 \\\"J\\\" \\\\ \\/\", "
            "\"last_name\": \"\\ud83d\\ude00 \\t\\n\", \"notes\": \"x\\u0000y\", \"status\": \"caf\\u00c3\\u00a9\"}]");
        // Sequences of two, three and four bytes. The last value, EF BF BE, is U+FFFE: a
        // noncharacter, yet correctly encoded, so it must not be refused as malformed.
        QTest::newRow("UTF-8 texts") << QByteArray("[{\"first_name\": \"Jos\xC3\xA9\", \"last_name\": \"\xE2\x82\xAC \xF0\x9F\x98\x80\", \"trade_name\": \"\xEF\xBF\xBE\"}]");
        // The later value wins even when it is null: trade_name must end as if "Mason" had not
        // been given, id ends as 2 and first_name as B.
        QTest::newRow("a key given twice keeps its last value") << QByteArray(
            R"([{"id": 1, "trade_name": "Mason", "id": 2, "trade_name": null, "first_name": "A", "first_name": "B"}])");
        // QJsonObject compares keys exactly, so another case or a trailing blank makes a different
        // key.
        QTest::newRow("keys differing only in case") << QByteArray(R"([{"Trade_Name": "Mason", "ID": 4, "trade_name ": "x"}])");
        // Brackets inside quotes have no meaning for the structure. A scan that counted them would
        // see rows or depth that are not there; the second row's text even looks like an object,
        // with its own quotes escaped.
        QTest::newRow("braces inside texts and keys") << QByteArray(
            "[{\"notes\": \"{{{{{{{{\", \"badge_no\": \"}{\", \"{\": \"{}\", \"first_name\": \"a{b\"},"
            " {\"notes\": \"{\\\"x\\\": {}}\"}]");
        QTest::newRow("empty texts stay empty") << QByteArray(R"([{"trade_name": "", "credit_limit": "", "city": ""}])");
        // One name missing, null, a number or padded with blanks, and both missing.
        QTest::newRow("joined names") << QByteArray(
            R"([{"first_name": "Ali"}, {"last_name": "Khan", "first_name": null}, {"first_name": 7, "last_name": " Khan "}, {}])");
        // One row carries invoice, hours and site keys together and is read as all five record
        // types by the slot below.
        QTest::newRow("keys of every record type") << QByteArray(
            R"([{"invoice_no": "INV-1", "vat_rate": "5.5", "grand_total": 105, "work_date": "2026-01-01",)"
            R"( "regular_hours": 7.5, "overtime_hours": "2", "site_name": "Site A", "agreed_hourly_rate": null,)"
            R"( "client_name": "Alpha", "status": "Paid", "shift_type": "Night"}])");
    }
    void sameRecordsAsTheRowReader()
    {
        QFETCH(QByteArray, body);
        for (const QByteArray &buffer : bothBuffers(body)) {
            // The bytes go to readJsonRows() directly first. recordsFromJsonBody() also succeeds
            // when the fast reader refuses and QJsonDocument takes over, so equal records alone
            // would not show that the fast reader can read this body.
            CountingSink sink;
            QString error;
            QVERIFY2(net::readJsonRows(buffer, Labour::schema().keys(), sink, &error), qPrintable(error));
            compareWithReference<Client>(buffer, "application/json");
            compareWithReference<Labour>(buffer, "application/json");
            compareWithReference<Deployment>(buffer, "application/json");
            compareWithReference<Invoice>(buffer, "application/json");
            compareWithReference<Timesheet>(buffer, "application/json");
        }
    }

    // Texts that QJsonDocument lets through but the fast reader refuses: the
    // records are still read, the ordinary way.
    void laxTextsStillRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("control character inside a text") << QByteArray("[{\"notes\": \"line1\nline2\"}]");
        QTest::newRow("half a surrogate pair") << QByteArray(R"([{"notes": "\ud800x"}])");
        QTest::newRow("unknown escape") << QByteArray(R"([{"notes": "\q"}])");
        // JSON wants a digit after the point. The form appears under a key that is read and under
        // one that is not.
        QTest::newRow("number ending in its point") << QByteArray(R"([{"hourly_cost_rate": 1., "unread": 2.}])");
    }
    void laxTextsStillRead()
    {
        QFETCH(QByteArray, body);
        CountingSink sink;
        // The refusal is asserted first, then the records: together they show the fallback at
        // work. If the fast reader learns to accept one of these texts, its row belongs in
        // sameRecordsAsTheRowReader_data() instead.
        QVERIFY(!net::readJsonRows(body, Labour::schema().keys(), sink));
        compareWithReference<Labour>(body, "application/json");
    }

    // All or nothing: neither reader gives a list, however far it got.
    void malformedRepliesReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray json = "application/json";
        QTest::newRow("empty body") << QByteArray() << json;
        QTest::newRow("object instead of a list") << QByteArray(R"({"id": 1})") << json;
        QTest::newRow("a number") << QByteArray("17") << json;
        // The first element is a good row, so a reader may already have built a record when it
        // meets the 2. That record must not come back.
        QTest::newRow("element not an object") << QByteArray(R"([{"id": 1}, 2])") << json;
        QTest::newRow("null element") << QByteArray(R"([{"id": 1}, null])") << json;
        QTest::newRow("text after the list") << QByteArray(R"([{"id": 1}] x)") << json;
        QTest::newRow("second list after the list") << QByteArray(R"([{"id": 1}][])") << json;
        QTest::newRow("extra closing bracket") << QByteArray(R"([{"id": 1}]])") << json;
        QTest::newRow("unclosed list") << QByteArray(R"([{"id": 1})") << json;
        QTest::newRow("missing comma") << QByteArray(R"([{"id": 1 "badge_no": "x"}])") << json;
        QTest::newRow("trailing comma") << QByteArray(R"([{"id": 1},])") << json;
        // Values under keys no record takes are still checked: a reply with broken syntax in a
        // skipped value is refused as a whole, at the top level and, in the next row, inside
        // nested brackets.
        QTest::newRow("broken literal in an unread key") << QByteArray(R"([{"id": 1, "unread": tru}])") << json;
        QTest::newRow("broken literal deep in an unread key") << QByteArray(R"([{"unread": {"a": [1, nul]}}])") << json;
        // JSON forbids a leading zero, so 01 is neither 0 nor 1.
        QTest::newRow("broken number in a read key") << QByteArray(R"([{"id": 01}])") << json;
        QTest::newRow("broken number in an unread key") << QByteArray(R"([{"unread": -}])") << json;
        // A double ends near 1.8e308, so 1e400 does not fit. 1e-400 in the next row is below the
        // smallest double, and the reply is refused rather than the number taken as zero.
        QTest::newRow("number too large") << QByteArray(R"([{"credit_limit": 1e400}])") << json;
        QTest::newRow("number too small") << QByteArray(R"([{"unread": 1e-400}])") << json;
        // A text value is passed over by bracket depth unless it is taken:
        // the stray ':' and ']' after it must still be seen.
        QTest::newRow("colon and bracket after a text") << QByteArray(R"([{"badge_no": "LB-1": ], "notes": ""}])") << json;
        QTest::newRow("colon and bracket after an empty text") << QByteArray(R"([{"":"":],"":""}])") << json;
        QTest::newRow("single quotes") << QByteArray(R"([{'id': 1}])") << json;
        // C3 opens a two-byte sequence, but the bracket after it is no continuation byte.
        QTest::newRow("malformed UTF-8") << QByteArray("[{\"notes\": \"caf\xC3(\"}]") << json;
        // ED A0 80 would spell U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("UTF-8 surrogate bytes") << QByteArray("[{\"notes\": \"\xED\xA0\x80\"}]") << json;
        // E9 is é in Latin-1; the declared US-ASCII stops at 127, so the charset decides the
        // refusal before the JSON matters.
        QTest::newRow("byte above 127 in US-ASCII") << QByteArray("[{\"notes\": \"caf\xE9\"}]")
                                                    << QByteArray("application/json; charset=us-ascii");
    }
    void malformedRepliesReadAsNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // The reference is asserted to refuse as well, so a row here cannot pass by the two
        // readers disagreeing. The body is then read as two record types.
        QVERIFY(!referenceRecords<Labour>(body, contentType));
        QVERIFY(!net::recordsFromJsonBody<Labour>(body, contentType));
        QVERIFY(!net::recordsFromJsonBody<Deployment>(body, contentType));
    }

    // The body is decoded by its charset before it is read.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("name");
        const QString jose = QStringLiteral("Jos\u00E9");
        QTest::newRow("UTF-8") << QByteArray("[{\"first_name\": \"Jos\xC3\xA9\"}]") << QByteArray("application/json") << jose;
        // EF BB BF before the bracket is the byte-order mark. It is not JSON and has to be removed
        // before the rows are read.
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF[{\"first_name\": \"Jos\xC3\xA9\"}]")
                                                      << QByteArray("application/json; charset=utf-8") << jose;
        QTest::newRow("Latin-1") << QByteArray("[{\"first_name\": \"Jos\xE9\"}]")
                                 << QByteArray("application/json; charset=iso-8859-1") << jose;
        // The same bytes as in the first row give another name: without a charset on text/plain,
        // C3 and A9 are read as two Latin-1 characters.
        QTest::newRow("no charset on another type: Latin-1") << QByteArray("[{\"first_name\": \"Jos\xC3\xA9\"}]")
                                                             << QByteArray("text/plain") << QStringLiteral("Jos\u00C3\u00A9");
    }
    void charsets()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, name);
        const std::optional<QList<Labour>> workers = net::recordsFromJsonBody<Labour>(body, contentType);
        QVERIFY(workers);
        QCOMPARE(workers->size(), 1);
        QCOMPARE(workers->first().first_name, name);
    }

    // Rows far smaller than their records: the room made for the list is
    // bounded by the reply's size, and the list grows past it.
    void smallRowsOutgrowTheFirstRoom()
    {
        QByteArray body = "[";
        // Most rows are "{}," at three bytes each. Every thousandth carries its index as id (999,
        // 1999, up to 4999), so a record lost or moved while the list grows would show. The comma
        // left by the loop is completed by the row added after it, which makes 5001 rows.
        for (int i = 0; i < 5000; ++i)
            body += i % 1000 == 999 ? "{\"id\":" + QByteArray::number(i) + "}," : QByteArray("{},");
        body += "{\"badge_no\": \"last\"}]";
        for (const QByteArray &buffer : bothBuffers(body))
            compareWithReference<Labour>(buffer, "application/json");
        const std::optional<QList<Labour>> workers = net::recordsFromJsonBody<Labour>(body, "application/json");
        QVERIFY(workers);
        QCOMPARE(workers->size(), 5001);
        // Row 3999 is one of those with an id, since 3999 % 1000 is 999.
        QCOMPARE(workers->at(3999).id, 3999);
        QCOMPARE(workers->last().badge_no, QStringLiteral("last"));
    }

    // A text that repeats under one key is kept once, however many rows hold
    // it; a key whose values never repeat (more of them than are kept) still
    // reads every value right.
    void repeatedTextsAreShared()
    {
        QByteArray body = "[";
        // Four keys that repeat differently over 6000 rows: badge_no is new in every row,
        // trade_name is the same throughout, visa_expiry cycles through 9 dates and last_name
        // through 977 names.
        for (int i = 0; i < 6000; ++i)
            body += (i ? "," : "") + QByteArray(R"({"badge_no": "LB-)") + QByteArray::number(i)
                    + R"(", "trade_name": "Steel Fixer", "visa_expiry": "2026-0)" + QByteArray::number(1 + i % 9)
                    + "-01\", \"last_name\": \"Family" + QByteArray::number(i % 977) + "\"}";
        body += "]";
        const std::optional<QList<Labour>> workers = net::recordsFromJsonBody<Labour>(body, "application/json");
        QVERIFY(workers);
        QCOMPARE(workers->size(), 6000);
        QCOMPARE(workers->last().badge_no, QStringLiteral("LB-5999"));
        QCOMPARE(workers->at(4500).badge_no, QStringLiteral("LB-4500"));
        // constData() gives the address of the characters, so this compares addresses, not
        // letters: two equal texts in separate buffers would fail it.
        QCOMPARE(workers->at(1500).trade_name.constData(), workers->first().trade_name.constData());
        // 1809 is 9 * 201, so this row has the same date as row 0.
        QCOMPARE(workers->at(1809).visa_expiry, QStringLiteral("2026-01-01"));
        QCOMPARE(workers->at(1809).visa_expiry.constData(), workers->first().visa_expiry.constData());
        // Hundreds of distinct values, each repeating: shared too.
        QCOMPARE(workers->at(1500).last_name, QStringLiteral("Family523"));
        // 1500 - 977 is 523 and 5500 - 5 * 977 is 615, so each pair of rows holds the same name.
        QCOMPARE(workers->at(1500).last_name.constData(), workers->at(523).last_name.constData());
        QCOMPARE(workers->at(5500).last_name, QStringLiteral("Family615"));
        QCOMPARE(workers->at(5500).last_name.constData(), workers->at(615).last_name.constData());
    }

    // Replies read on several threads at once, a malformed one among them,
    // each read gives its own records or nothing, as when read alone.
    void concurrentReadsKeepApart()
    {
        // The row count is part of each badge number, as in LB-40-39 for the last of 40 rows, so a
        // text that slipped in from another thread's reply would be recognised.
        auto workers = [](int count) {
            QByteArray body = "[";
            for (int i = 0; i < count; ++i)
                body += (i ? "," : "") + QByteArray("{\"id\": ") + QByteArray::number(i) + ", \"badge_no\": \"LB-"
                        + QByteArray::number(count) + "-" + QByteArray::number(i) + "\"}";
            return body + "]";
        };
        const QList<QByteArray> bodies = {workers(3000), workers(40), QByteArray(R"([{"id": 1}, 2])"), workers(700)};
        std::atomic<int> wrong{0};
        QList<QFuture<void>> readers;
        for (int t = 0; t < 4; ++t) {
            readers.append(QtConcurrent::run([&bodies, &wrong, t] {
                for (int round = 0; round < 40; ++round) {
                    // Each task starts one body further on, so in the same round the four tasks
                    // take four different bodies: task 1 in round 2 reads number 3, the 700 rows.
                    // Index 2 is the malformed reply, expected as -1.
                    const qsizetype which = (t + round) % bodies.size();
                    const auto read = net::recordsFromJsonBody<Labour>(bodies[which], "application/json");
                    const int expected[] = {3000, 40, -1, 700};
                    const qsizetype count = read ? read->size() : -1;
                    // The order of the tests matters: count <= 0 ends the expression before
                    // read->last(), which needs an engaged optional and a row.
                    const bool right = count == expected[which]
                                       && (count <= 0
                                           || read->last().badge_no
                                                  == QStringLiteral("LB-%1-%2").arg(count).arg(count - 1));
                    if (!right)
                        ++wrong;
                }
            }));
        }
        // The tasks hold bodies and wrong by reference, so they must have finished before this
        // slot returns. They only count mistakes; the check itself is made on the test's own
        // thread.
        for (QFuture<void> &reader : readers)
            reader.waitForFinished();
        QCOMPARE(wrong.load(), 0);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output must be included here, after the class.
CREWMARK_TEST_GUILESS_MAIN(TestReplyReader)
#include "tst_api_reply_reader.moc"
