#include "storage/database.h"
#include "storage/request_writes.h"
#include "storage/statement_cache.h"
#include "storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <QSqlDriver>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::atomic<int> g_instances{0};

// A connection opened by the current thread: the generation it was opened in
// and its prepared statements.
struct ThreadConnection {
    int generation = 0;
    std::shared_ptr<StatementCache> statements;
};

// Connections opened by the current thread, closed when the thread ends.
struct ThreadConnections {
    std::map<QString, ThreadConnection> names; // by connection name
    ~ThreadConnections()
    {
        for (auto &entry : names) {
            entry.second.statements.reset(); // before its connection closes
            {
                QSqlDatabase db = QSqlDatabase::database(entry.first, false);
                if (db.isValid())
                    db.close();
            }
            QSqlDatabase::removeDatabase(entry.first);
        }
    }
};
thread_local ThreadConnections t_connections;

// libpq's connection behind a PostgreSQL connection of Qt's; null for any other.
PGconn *postgresHandle(const QSqlDatabase &db)
{
    const QVariant native = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type by the struct behind libpq's typedef.
    if (!native.isValid() || (qstrcmp(native.typeName(), "PGconn*") != 0 && qstrcmp(native.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(native.constData());
}

// Whether an idle PostgreSQL connection has been ended by the server (a
// backend terminated, a database shut down): the server's farewell and the
// end of the stream wait unread on the socket, and libpq marks the
// connection bad once it reads them. Costs one poll() when nothing waits.
bool endedByServer(PGconn *connection)
{
    if (!connection)
        return false;
    if (PQstatus(connection) == CONNECTION_BAD)
        return true;
    pollfd socket{PQsocket(connection), POLLIN, 0};
    if (socket.fd >= 0 && ::poll(&socket, 1, 0) > 0)
        PQconsumeInput(connection);
    return PQstatus(connection) == CONNECTION_BAD;
}

void execPragma(QSqlDatabase &db, const QString &pragma)
{
    QSqlQuery q(db);
    if (!q.exec(pragma))
        throw StorageError(("cannot apply " + pragma + ": " + q.lastError().text()).toStdString());
}

} // namespace

Database::Database(DatabaseUrl url)
    : m_url(std::move(url))
    , m_dialect(m_url.kind == DatabaseUrl::Kind::Sqlite ? Dialect::Sqlite : Dialect::Postgres)
    , m_prefix(QStringLiteral("crewmark-%1-").arg(++g_instances))
{
    if (m_dialect == Dialect::Sqlite) {
        // SQLite's memory statistics take one process-wide lock on every
        // allocation, which the worker threads would queue on; the server reads
        // none of them. Only possible before SQLite's first use (else refused,
        // and nothing changes).
        static std::once_flag noMemoryStatistics;
        std::call_once(noMemoryStatistics, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
        const QFileInfo info(m_url.path);
        if (!QDir().mkpath(info.absolutePath()))
            throw StorageError(("cannot create the folder " + info.absolutePath()).toStdString());
    }
}

Database::~Database() = default;

QString Database::threadConnectionName() const
{
    return m_prefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

QSqlDatabase Database::connection()
{
    const QString name = threadConnectionName();
    const int generation = m_generation.load();
    const auto known = t_connections.names.find(name);
    if (known != t_connections.names.end()) {
        if (known->second.generation == generation) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            // Checked between transactions only: a transaction's statements
            // stay on its own connection, broken or not.
            if (db.isOpen()
                && (m_dialect != Dialect::Postgres || RequestWrites::insideTransaction() || !endedByServer(postgresHandle(db))))
                return db;
        }
        closeThreadConnection();
    }
    QSqlDatabase db = open(name);
    t_connections.names[name] = ThreadConnection{generation, std::make_shared<StatementCache>()};
    return db;
}

std::shared_ptr<StatementCache> Database::statementCache(const QSqlDatabase &db)
{
    const auto known = t_connections.names.find(db.connectionName());
    return known == t_connections.names.end() ? nullptr : known->second.statements;
}

void Database::renewConnections()
{
    ++m_generation;
    closeThreadConnection();
}

bool Database::answers()
{
    try {
        QSqlQuery probe(connection());
        if (probe.exec(QStringLiteral("SELECT 1")) && probe.next())
            return true;
    } catch (const StorageError &) {
    }
    renewConnections();
    return false;
}

bool Database::threadConnectionBroken() const
{
    if (m_dialect != Dialect::Postgres || !t_connections.names.count(threadConnectionName()))
        return false;
    // libpq marks the connection bad once it has found the server gone.
    const PGconn *connection = postgresHandle(QSqlDatabase::database(threadConnectionName(), false));
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

bool Database::recoverAfterFailure()
{
    const bool broken = threadConnectionBroken();
    renewConnections();
    return broken && !RequestWrites::inDoubt();
}

void Database::closeThreadConnection()
{
    const QString name = threadConnectionName();
    const auto known = t_connections.names.find(name);
    if (known == t_connections.names.end())
        return;
    t_connections.names.erase(known); // its statements first, then the connection
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Database::open(const QString &name)
{
    if (m_dialect == Dialect::Sqlite) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_url.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw StorageError(("cannot open " + m_url.path + ": " + error).toStdString());
        }
        // The file holds password hashes: readable by the owner only.
        QFile::setPermissions(m_url.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        execPragma(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        // Every acknowledged write is on disk before the reply goes out.
        execPragma(db, QStringLiteral("PRAGMA synchronous=FULL"));
        execPragma(db, QStringLiteral("PRAGMA foreign_keys=ON"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(m_url.host);
    db.setPort(m_url.port);
    db.setDatabaseName(m_url.name);
    if (!m_url.user.isEmpty())
        db.setUserName(m_url.user);
    if (!m_url.password.isEmpty())
        db.setPassword(m_url.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StorageError(("cannot connect to " + m_url.describe() + ": " + error).toStdString());
    }
    return db;
}
