// Lists written straight from the database's values read byte for byte like
// the same rows turned into QJsonObject and written by QJsonDocument: number
// and text forms against Qt itself, and whole results against the generic
// writer on the real schema (SQLite, or PostgreSQL where the run provides it).

#include "server_process.h"

#include "storage/database.h"
#include "storage/json_text.h"
#include "storage/postgres_rows.h"
#include "storage/sql.h"
#include "storage/sqlite_rows.h"
#include "storage/storage_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include "test_program.h"

namespace {

// QJsonDocument holds only an array or an object at its top level, so a single value goes in
// wrapped as a one-element array and the brackets are cut off again. Compact form adds no spaces,
// so exactly one byte goes at each end: 1.7 is written as [1.7], and mid(1, 3) leaves 1.7.
QByteArray qtWrites(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Appends to an empty buffer, so the result is just what appendAmount wrote. The value goes in
// unrounded.
QByteArray amountText(double value)
{
    QByteArray out;
    json_text::appendAmount(out, value);
    return out;
}

} // namespace

// The amount and text tests need no database. The row tests and the failed statement share the
// connection and the rows that initTestCase prepares, and they only read, so their order does not
// matter.
class ServerJsonRowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void amountsAsQtWritesThem_data();
    void amountsAsQtWritesThem();
    void amountSweepAsQtWritesThem();
    void textsAsQtWritesThem_data();
    void textsAsQtWritesThem();
    void rowsAsTheGenericWriter_data();
    void rowsAsTheGenericWriter();
    void failedStatementIsAnError();

private:
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<Database> m_database;
    // The numeric key of the company's rows, not the data id the server hands out. It is bound to
    // the first placeholder of the statements.
    qint64 m_company = 0;
};

void ServerJsonRowsTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // The server makes the database and its schema; the test reads it in-process.
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    m_database = std::make_unique<Database>(DatabaseUrl::parse(m_server->databaseUrl()));
    QSqlDatabase db = m_database->connection();
    // Registration reports only the data id used here, while the rows inserted below refer to the
    // company by its numeric id.
    m_company = sql::scalarInt(db, QStringLiteral("SELECT id FROM companies WHERE data_id = ?"), {company.dataId});
    QVERIFY(m_company > 0);

    // Workers with the texts and amounts that writers get wrong.
    const bool postgres = m_database->dialect() == Dialect::Postgres;
    // The literal is split before "bom" because b is a hex digit and would otherwise be read as
    // part of the \xbf escape.
    const QString texts[] = {
        QStringLiteral("plain"), QStringLiteral("quote \" backslash \\ slash /"),
        QStringLiteral("tab\tnew\nline\rcr\bback\fform"), QString::fromUtf8("ctl \x01\x1f\x7f"),
        QString::fromUtf8("Ṣalāḥ عبد الله 😀 日本"), QString(), QString::fromUtf8("\xef\xbb\xbf" "bom \xef\xbf\xbd"),
    };
    // Each of the 7 texts is paired with each of these 15 amounts, which gives 105 workers with
    // badges B0 to B104.
    const double amounts[] = {0, 1.7, 3, 0.1 + 0.2, 2.0005, -2.0005, 1e21, 1234567.891, 9.1e15, -0.0, 0.0004, 1e-7,
                              123456789012.345, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    int n = 0;
    for (const QString &text : texts) {
        for (const double amount : amounts) {
            // SQLite keeps no NaN (it would be a NULL, which the column refuses).
            const double stored = postgres || !std::isnan(amount) ? amount : 1.0;
            // A null text goes as it is into notes only, and first_name gets "x" instead. The
            // billing rate is the negated cost rate, so each amount is read with both signs, zero
            // and infinity included.
            sql::exec(db, QStringLiteral("INSERT INTO labours (company_id, badge_no, first_name, notes, hourly_cost_rate, hourly_billing_rate) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                      {m_company, QStringLiteral("B%1").arg(n++), text.isNull() ? QStringLiteral("x") : text, text, stored, -stored});
        }
    }
    sql::exec(db, QStringLiteral("INSERT INTO clients (company_id, company_name, credit_limit) VALUES (?, ?, ?)"),
              {m_company, QStringLiteral("Client \"A\""), 2500.5});
}

void ServerJsonRowsTest::cleanupTestCase()
{
    // Still null when initTestCase stopped early, for instance because the server did not start.
    if (m_database)
        m_database->closeThreadConnection();
    // The database object goes before the server that made the database.
    m_database.reset();
    m_server.reset();
}

void ServerJsonRowsTest::amountsAsQtWritesThem_data()
{
    QTest::addColumn<double>("value");
    // From here on neighbouring doubles are 2 apart, so the next case adds 2: exact + 1 has no
    // double of its own.
    const double exact = 9007199254740992.0; // 2^53
    const struct {
        const char *name;
        double value;
    } rows[] = {
        {"zero", 0}, {"negative zero", -0.0}, {"integral", 10000}, {"million", 1e6}, {"three decimals", 1234567.891},
        {"one decimal", 1.7}, {"binary noise", 0.1 + 0.2}, {"half up", 2.0005}, {"half down negative", -2.0005},
        {"below a baisa", 0.0004}, {"a baisa", 0.001}, {"at the rounding limit", 999999999999.9995},
        {"beyond rounding", 1e12 + 0.25}, {"2^53", exact}, {"2^53 + 2", exact + 2}, {"integral above 2^53", 9.1e15},
        {"1e16", 1e16}, {"1e21", 1e21}, {"large negative", -3.5e300}, {"tiny", 1e-300}, {"NaN", std::nan("")},
        {"infinity", std::numeric_limits<double>::infinity()}, {"minus infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.value;
}

void ServerJsonRowsTest::amountsAsQtWritesThem()
{
    QFETCH(double, value);
    // Only Qt's side is passed through round3. The test therefore holds only if appendAmount does
    // the same rounding itself.
    QCOMPARE(amountText(value), qtWrites(QJsonValue(sql::round3(value))));
}

void ServerJsonRowsTest::amountSweepAsQtWritesThem()
{
    // Amounts as the registers hold them (whole baisas) and arbitrary doubles
    // of every size.
    QRandomGenerator random(20261216);
    // The four kinds take turns, 50000 values each, and the fixed seed repeats the same values on
    // every run.
    for (int i = 0; i < 200000; ++i) {
        double value;
        switch (i % 4) {
        // Whole thousandths from -1000000.000 to 999999.999.
        case 0: value = double(qint64(random.bounded(2000000000)) - 1000000000) / 1000.0; break;
        // The shift leaves 52 bits and the subtraction centres them on zero, so the numerator is
        // exact as a double and the amounts reach about 2.25e12 either way.
        case 1: value = double(qint64(random.generate64() >> 12) - (qint64(1) << 51)) / 1000.0; break;
        // The upper bound is exclusive: powers run from -8 to 21, so sizes stay within 5e20.
        case 2: value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-8, 22)); break;
        default: {
            // Any bit pattern may come up, including NaN, the infinities and subnormal numbers.
            const quint64 bits = random.generate64();
            std::memcpy(&value, &bits, sizeof value);
        }
        }
        const QByteArray expected = qtWrites(QJsonValue(sql::round3(value)));
        // Compared by hand so that a mismatch can name the amount; 17 significant digits identify
        // a double exactly.
        if (amountText(value) != expected)
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(value, 0, 'g', 17).arg(QString::fromLatin1(amountText(value)),
                                                                                              QString::fromLatin1(expected))));
    }
}

void ServerJsonRowsTest::textsAsQtWritesThem_data()
{
    // Bytes rather than QString, since malformed UTF-8 would already be replaced in a QString.
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("escapes") << QByteArray("\" \\ / \b \f \n \r \t");
    QTest::newRow("other controls") << QByteArray("\x01\x02\x1b\x1f\x7f", 5);
    // The length is given because the literal would otherwise end at the zero byte and leave only
    // "a".
    QTest::newRow("nul") << QByteArray("a\0b", 3);
    QTest::newRow("two, three and four bytes") << QByteArray("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
    QTest::newRow("byte order mark inside") << QByteArray("x\xef\xbb\xbf" "y");
    QTest::newRow("non-characters") << QByteArray("\xef\xbf\xbe \xef\xbf\xbf \xef\xb7\x90 \xf0\x9f\xbf\xbf");
    QTest::newRow("replacement character") << QByteArray("\xef\xbf\xbd");
    QTest::newRow("last code point") << QByteArray("\xf4\x8f\xbf\xbd");
    // Split so that b is not taken as a third hex digit.
    QTest::newRow("stray continuation") << QByteArray("a\x80" "b");
    // The first two of the three bytes of the euro sign.
    QTest::newRow("truncated") << QByteArray("ab\xe2\x82");
    // The slash spelled in two, three and four bytes, where one is the only valid form.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf");
    // U+D800 and U+DFFF, the first and last surrogates, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80 \xed\xbf\xbf");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80 \xf8\x88\x80\x80\x80");
    // The byte e9 announces a three-byte sequence but a space follows. The quotes after it must
    // still be seen and escaped.
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9 \"x\"");
}

void ServerJsonRowsTest::textsAsQtWritesThem()
{
    QFETCH(QByteArray, utf8);
    QByteArray out;
    json_text::appendString(out, utf8.constData(), size_t(utf8.size()));
    // Decoding with fromUtf8 puts U+FFFD in place of malformed bytes, so appendString must replace
    // the same stretches with the same number of marks.
    QCOMPARE(out, qtWrites(QString::fromUtf8(utf8)));
    // And from text already read.
    QByteArray fromText;
    json_text::appendString(fromText, QString::fromUtf8(utf8));
    QCOMPARE(fromText, out);
}

void ServerJsonRowsTest::rowsAsTheGenericWriter_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("extra"); // values bound after the company id
    // Whether the database's own reader writes it on PostgreSQL too (a type
    // it does not know goes the generic way; SQLite's reader takes anything).
    QTest::addColumn<bool>("nativeOnPostgres");

    QTest::newRow("workers") << QStringLiteral("SELECT * FROM labours WHERE company_id = ? ORDER BY id") << QVariantList{} << true;
    QTest::newRow("clients") << QStringLiteral("SELECT * FROM clients WHERE company_id = ? ORDER BY id DESC") << QVariantList{} << true;
    QTest::newRow("nothing found") << QStringLiteral("SELECT id, first_name FROM labours WHERE company_id = ? AND id < 0") << QVariantList{} << true;
    QTest::newRow("a text bound") << QStringLiteral("SELECT id, notes FROM labours WHERE company_id = ? AND first_name <> ? ORDER BY id")
                                  << QVariantList{QStringLiteral("plain")} << true;
    QTest::newRow("nulls of a join") << QStringLiteral("SELECT l.id, d.id AS deployment, d.notes FROM labours l LEFT JOIN deployments d "
                                                       "ON d.labour_id = l.id WHERE l.company_id = ? ORDER BY l.id")
                                     << QVariantList{} << true;
    // A QJsonObject holds one value per name, so the native readers must also write a repeated
    // column once, with the value the object would keep. The order is given by position because
    // "id" names two columns.
    QTest::newRow("same name twice") << QStringLiteral("SELECT id, first_name AS id, badge_no AS b, notes AS b FROM labours "
                                                       "WHERE company_id = ? ORDER BY 1")
                                     << QVariantList{} << true;
    // The bound drops the NaN rates on PostgreSQL, which orders NaN above every number. Negative
    // infinity passes and enters the sum.
    QTest::newRow("counts and sums") << QStringLiteral("SELECT skill_level, COUNT(*) AS c, SUM(hourly_billing_rate) AS s FROM labours "
                                                       "WHERE company_id = ? AND hourly_billing_rate < 1e9 GROUP BY skill_level")
                                     << QVariantList{} << true;
    QTest::newRow("small integers") << QStringLiteral("SELECT site_no, name FROM sites WHERE company_id = ?") << QVariantList{} << true;
    // The comparison is a boolean on PostgreSQL and an integer 0 or 1 on SQLite. The expected text
    // comes from the same database, so each is held to its own form.
    QTest::newRow("yes and no") << QStringLiteral("SELECT id, hourly_cost_rate > 1 AS dear FROM labours WHERE company_id = ? ORDER BY id")
                                << QVariantList{} << true;
    QTest::newRow("a type of no register") << QStringLiteral("SELECT id, CAST('2026-01-31' AS DATE) AS day FROM sites WHERE company_id = ?")
                                           << QVariantList{} << false;
    // Only the two marks outside the quotes are placeholders. Counting the one in 'why?' would
    // leave a value short.
    QTest::newRow("a mark in quoted text") << QStringLiteral("SELECT id, 'why?' AS q FROM sites WHERE company_id = ? AND name <> ?")
                                           << QVariantList{QStringLiteral("x")} << true;
}

void ServerJsonRowsTest::rowsAsTheGenericWriter()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, extra);
    QFETCH(bool, nativeOnPostgres);
    QSqlDatabase db = m_database->connection();
    const QVariantList values = QVariantList{m_company} + extra;
    sql::Query query = sql::exec(db, statement, values);
    const QByteArray expected = sql::rowsText(query);
    // Ends the first result before the same connection runs the statement again.
    query.finish();
    // Makes sure the reference is itself a JSON array, so two equally broken texts cannot pass.
    QVERIFY(QJsonDocument::fromJson(expected).isArray());

    const bool postgres = m_database->dialect() == Dialect::Postgres;
    const auto native = postgres ? postgresJsonRows(db, statement, values) : sqliteJsonRows(db, statement, values);
    // SQLite's reader must always give a result. PostgreSQL's must give one exactly when the case
    // says so, so an unexpected decline fails here instead of hiding behind the generic way.
    QCOMPARE(native.has_value(), !postgres || nativeOnPostgres);
    if (native)
        QCOMPARE(*native, expected);
    // The common entry point must give the same text whether or not the native reader took the
    // statement.
    QCOMPARE(sql::jsonRows(db, statement, values), expected);
}

void ServerJsonRowsTest::failedStatementIsAnError()
{
    QSqlDatabase db = m_database->connection();
    // A missing table must throw, not read as an empty list.
    QVERIFY_THROWS_EXCEPTION(StorageError, sql::jsonRows(db, QStringLiteral("SELECT * FROM no_such_table WHERE id = ?"), {1}));
    // One placeholder and no value to bind is an error as well.
    QVERIFY_THROWS_EXCEPTION(StorageError, sql::jsonRows(db, QStringLiteral("SELECT id FROM labours WHERE company_id = ?"), {}));
    // The connection serves the next statement.
    QCOMPARE(sql::jsonRows(db, QStringLiteral("SELECT site_no FROM sites WHERE company_id = ?"), {m_company}),
             QByteArray("[{\"site_no\":1}]"));
}

CREWMARK_TEST_GUILESS_MAIN(ServerJsonRowsTest)
#include "tst_server_json_rows.moc"
