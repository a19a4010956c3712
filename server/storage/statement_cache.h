#pragma once

#include <QSqlQuery>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

// The prepared statements of one database connection, kept by their text so
// that a statement run again is bound and executed, not prepared again (the
// parse and plan are most of a small read's cost; on PostgreSQL a prepare is a
// round trip of its own). Belongs to the connection's thread and is dropped
// with the connection, before it closes.
//
// A statement is lent to one user at a time: while it is out, the same text
// asked for again is prepared afresh and not kept, so nested or interleaved
// queries of one text never share a result set. A statement comes back reset
// (its result set closed, no read left open); one whose run failed is dropped,
// never lent again.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity = 128);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The kept statement of this text, now lent out; nothing when there is
    // none or it is out already.
    std::shared_ptr<QSqlQuery> borrow(const QString &text);
    // Keeps a statement just prepared with this text (lent out from now on),
    // making room by dropping the least recently used idle one; false when it
    // is not kept (the text is kept and out already, or every kept one is out).
    bool keep(const QString &text, const std::shared_ptr<QSqlQuery> &statement);
    // Takes a lent statement back: reset for its next use, or dropped when its
    // last run or read failed (a driver may have let go of it by then).
    void giveBack(const QString &text, QSqlQuery *statement);

    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::shared_ptr<QSqlQuery> statement;
        bool lent = false;
        std::uint64_t lastUse = 0;
    };

    bool makeRoom();

    const std::size_t m_capacity;
    std::unordered_map<QString, Entry> m_entries;
    std::uint64_t m_clock = 0;
};
