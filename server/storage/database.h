#pragma once

#include "storage/database_url.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>

class StatementCache;

enum class Dialect { Sqlite, Postgres };

// The server's storage. Qt SQL connections belong to the thread that opened
// them, so each worker thread gets its own connection, opened on first use and
// closed when the thread ends.
class Database {
public:
    explicit Database(DatabaseUrl url);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // This thread's open connection; throws StorageError when it cannot open.
    QSqlDatabase connection();
    // Closes this thread's connection now (the main thread calls it before exit).
    void closeThreadConnection();
    // After a storage failure: every thread opens its connection afresh on its
    // next use, so a lost database connection (a restarted PostgreSQL) costs
    // one failed request, not one per thread.
    void renewConnections();
    // After a storage failure of a request on this thread: opens the
    // connections afresh (renewConnections) and tells whether the request
    // may run once more, which it may when this thread's connection was found
    // broken (a PostgreSQL backend ended, a restarted database) and the
    // request may not have written anything yet (see RequestWrites).
    bool recoverAfterFailure();
    // Whether the database answers a trivial query now, on this thread's
    // connection (opened afresh after a failure). For health checks.
    bool answers();

    // The prepared statements of a connection that this thread opened through
    // a Database (dropped when the connection closes); nothing for any other.
    static std::shared_ptr<StatementCache> statementCache(const QSqlDatabase &db);

    Dialect dialect() const { return m_dialect; }
    const DatabaseUrl &url() const { return m_url; }

private:
    QSqlDatabase open(const QString &name);
    QString threadConnectionName() const;
    // Whether this thread's open connection is known to be broken.
    bool threadConnectionBroken() const;

    DatabaseUrl m_url;
    Dialect m_dialect;
    QString m_prefix;
    std::atomic<int> m_generation{0};
};
