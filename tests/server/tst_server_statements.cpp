// Prepared statements kept per connection and run again: each run sees its own
// values and the data as it stands, whatever ran before on the connection (a
// failed run, a read left unfinished, the same statement still being read, a
// connection opened afresh). On the real schema, SQLite or PostgreSQL.

#include "server_process.h"

#include "storage/database.h"
#include "storage/sql.h"
#include "storage/statement_cache.h"
#include "storage/storage_error.h"
#include "storage/transaction.h"

#include <QtTest>

#include <memory>
#include "test_program.h"

namespace {

const QString siteName = QStringLiteral("SELECT name FROM sites WHERE company_id = ? AND site_no = ?");
const QString sitesFrom = QStringLiteral("SELECT site_no, name FROM sites WHERE company_id = ? AND site_no >= ? ORDER BY site_no");
const QString addSite = QStringLiteral("INSERT INTO sites (company_id, site_no, name, location) VALUES (?, ?, ?, ?)");
const QString renameSite = QStringLiteral("UPDATE sites SET name = ? WHERE company_id = ? AND site_no = ?");

QString nameOf(const QSqlDatabase &db, qint64 company, int siteNo)
{
    sql::Query query = sql::exec(db, siteName, {company, siteNo});
    return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

} // namespace

class ServerStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachRunHasItsOwnValues();
    void sameStatementNestedAndInterleaved();
    void reusedAfterAFailedRun();
    void unfinishedReadHoldsNoOldData();
    void droppedWithItsConnection();
    void keepsWithinItsCapacity();

private:
    std::unique_ptr<crewmark_test::ServerProcess> m_server;
    std::unique_ptr<Database> m_database;
    qint64 m_company = 0;
};

void ServerStatementsTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // The server makes the database and its schema; the test works on it in-process.
    m_server = std::make_unique<crewmark_test::ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    const auto company = m_server->registerCompany();
    QVERIFY(company.ok());
    m_database = std::make_unique<Database>(DatabaseUrl::parse(m_server->databaseUrl()));
    QSqlDatabase db = m_database->connection();
    m_company = sql::scalarInt(db, QStringLiteral("SELECT id FROM companies WHERE data_id = ?"), {company.dataId});
    QVERIFY(m_company > 0);
    // Sites 1 (made with the company) to 5.
    for (int no = 2; no <= 5; ++no)
        sql::exec(db, addSite, {m_company, no, QStringLiteral("Site %1").arg(no), QString()});
}

void ServerStatementsTest::cleanupTestCase()
{
    if (m_database)
        m_database->closeThreadConnection();
    m_database.reset();
    m_server.reset();
}

void ServerStatementsTest::eachRunHasItsOwnValues()
{
    QSqlDatabase db = m_database->connection();
    for (int round = 0; round < 2; ++round) {
        for (int no = 2; no <= 5; ++no)
            QCOMPARE(nameOf(db, m_company, no), QStringLiteral("Site %1").arg(no));
        QCOMPARE(nameOf(db, m_company, 99), QStringLiteral("<none>"));
        QCOMPARE(nameOf(db, m_company + 1000, 2), QStringLiteral("<none>"));
    }
    // A text value bound where a number was before, and an empty text.
    QCOMPARE(sql::scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM sites WHERE company_id = ? AND name <> ?"), {m_company, QString()}), 5);
    QCOMPARE(sql::scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM sites WHERE company_id = ? AND name <> ?"),
                            {m_company, QStringLiteral("Site 3")}), 4);
}

void ServerStatementsTest::sameStatementNestedAndInterleaved()
{
    QSqlDatabase db = m_database->connection();
    // "no:" and the site numbers from no + 2 on, read through the same
    // statement while the caller's reader of it is still open.
    const auto sitesAfter = [&](int no) {
        sql::Query inner = sql::exec(db, sitesFrom, {m_company, no + 2});
        QStringList after;
        while (inner.next())
            after << inner.value(0).toString();
        return QStringLiteral("%1:%2").arg(no).arg(after.join(QLatin1Char(',')));
    };
    // While one reader of the statement is still open, the same statement
    // runs again with other values: each reader gets its own rows.
    sql::Query outer = sql::exec(db, sitesFrom, {m_company, 2});
    QList<int> numbers;
    while (outer.next())
        numbers << outer.value(0).toInt();
    QStringList seen;
    for (const int no : numbers) {
        seen << sitesAfter(no);
    }
    QCOMPARE(seen, QStringList({"2:4,5", "3:5", "4:", "5:"}));

    // Row by row, nested and in turns. (Qt's PostgreSQL driver keeps one open
    // result per connection, so the server reads each result whole before the
    // next statement; SQLite reads any number side by side.)
    if (m_database->dialect() != Dialect::Sqlite)
        return;
    seen.clear();
    sql::Query rows = sql::exec(db, sitesFrom, {m_company, 2});
    while (rows.next()) {
        const int no = rows.value(0).toInt();
        seen << sitesAfter(no);
    }
    QCOMPARE(seen, QStringList({"2:4,5", "3:5", "4:", "5:"}));
    sql::Query first = sql::exec(db, sitesFrom, {m_company, 1});
    sql::Query second = sql::exec(db, sitesFrom, {m_company, 4});
    QStringList turns;
    for (int i = 0; i < 3; ++i) {
        turns << (first.next() ? first.value(0).toString() : QStringLiteral("-"));
        turns << (second.next() ? second.value(0).toString() : QStringLiteral("-"));
    }
    QCOMPARE(turns, QStringList({"1", "4", "2", "5", "3", "-"}));
}

void ServerStatementsTest::reusedAfterAFailedRun()
{
    QSqlDatabase db = m_database->connection();
    sql::exec(db, addSite, {m_company, 6, QStringLiteral("Site 6"), QString()});
    // Site 6 exists: the same insert fails on the unique site number…
    QVERIFY_THROWS_EXCEPTION(StorageError, sql::exec(db, addSite, {m_company, 6, QStringLiteral("Again"), QString()}));
    // …and a later run of that statement, and of others, works.
    sql::exec(db, addSite, {m_company, 7, QStringLiteral("Site 7"), QString()});
    QCOMPARE(nameOf(db, m_company, 7), QStringLiteral("Site 7"));

    // A failure inside a transaction (PostgreSQL refuses every further
    // statement of it): after the rollback the statements run again.
    {
        Transaction tx(db, m_database->dialect());
        sql::exec(db, renameSite, {QStringLiteral("Renamed"), m_company, 7});
        QVERIFY_THROWS_EXCEPTION(StorageError, sql::exec(db, addSite, {m_company, 7, QStringLiteral("Again"), QString()}));
    }
    QCOMPARE(nameOf(db, m_company, 7), QStringLiteral("Site 7"));
    sql::exec(db, renameSite, {QStringLiteral("Seventh"), m_company, 7});
    QCOMPARE(nameOf(db, m_company, 7), QStringLiteral("Seventh"));
    sql::exec(db, QStringLiteral("DELETE FROM sites WHERE company_id = ? AND site_no >= ?"), {m_company, 6});
}

void ServerStatementsTest::unfinishedReadHoldsNoOldData()
{
    QSqlDatabase db = m_database->connection();
    {
        // One row of five read, and the reader gone.
        sql::Query query = sql::exec(db, sitesFrom, {m_company, 1});
        QVERIFY(query.next());
    }
    // Another connection (another server, say) writes meanwhile.
    Database other(m_database->url());
    sql::exec(other.connection(), renameSite, {QStringLiteral("Changed elsewhere"), m_company, 5});
    other.closeThreadConnection();

    // This connection sees the write, and can write itself.
    QCOMPARE(nameOf(db, m_company, 5), QStringLiteral("Changed elsewhere"));
    QStringList names;
    sql::Query again = sql::exec(db, sitesFrom, {m_company, 4});
    while (again.next())
        names << again.value(1).toString();
    QCOMPARE(names, QStringList({"Site 4", "Changed elsewhere"}));
    {
        Transaction tx(db, m_database->dialect(), m_company);
        sql::exec(db, renameSite, {QStringLiteral("Site 5"), m_company, 5});
        tx.commit();
    }
    QCOMPARE(nameOf(db, m_company, 5), QStringLiteral("Site 5"));
}

void ServerStatementsTest::droppedWithItsConnection()
{
    QCOMPARE(nameOf(m_database->connection(), m_company, 3), QStringLiteral("Site 3"));
    const std::weak_ptr<StatementCache> before = Database::statementCache(m_database->connection());
    QVERIFY(!before.expired());
    QVERIFY(before.lock()->size() > 0);

    // After a storage failure every connection is opened afresh, with nothing kept.
    m_database->renewConnections();
    QSqlDatabase db = m_database->connection();
    QVERIFY(before.expired());
    QCOMPARE(Database::statementCache(db)->size(), size_t(0));
    QCOMPARE(nameOf(db, m_company, 3), QStringLiteral("Site 3"));

    // A reader that outlives its connection keeps its rows; the statement is
    // not given back to the new connection.
    sql::Query open = sql::exec(db, sitesFrom, {m_company, 2});
    m_database->closeThreadConnection();
    db = m_database->connection();
    QCOMPARE(Database::statementCache(db)->size(), size_t(0));
    QCOMPARE(nameOf(db, m_company, 2), QStringLiteral("Site 2"));
}

void ServerStatementsTest::keepsWithinItsCapacity()
{
    QSqlDatabase db = m_database->connection();
    const auto prepared = [&db](const QString &text) {
        auto statement = std::make_shared<QSqlQuery>(db);
        statement->prepare(text);
        return statement;
    };
    const QString a = QStringLiteral("SELECT 1 WHERE 1 = ?"), b = QStringLiteral("SELECT 2 WHERE 1 = ?"),
                  c = QStringLiteral("SELECT 3 WHERE 1 = ?");
    StatementCache cache(2);
    const auto kept = prepared(a);
    QVERIFY(cache.keep(a, kept));
    QVERIFY(!cache.borrow(a));            // lent out already
    QVERIFY(!cache.keep(a, prepared(a))); // that text is kept
    QVERIFY(cache.keep(b, prepared(b)));
    QVERIFY(!cache.keep(c, prepared(c))); // full, and every one is out

    cache.giveBack(a, kept.get());
    QCOMPARE(cache.borrow(a).get(), kept.get()); // the same statement, lent again
    cache.giveBack(a, kept.get());
    QVERIFY(cache.keep(c, prepared(c))); // room made from the idle one
    QCOMPARE(cache.size(), size_t(2));
    QVERIFY(!cache.borrow(a));
}

CREWMARK_TEST_GUILESS_MAIN(ServerStatementsTest)
#include "tst_server_statements.moc"
