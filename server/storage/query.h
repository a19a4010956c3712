#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

class StatementCache;

namespace sql {

// A statement that has run, with its result set (see sql::exec). A statement
// lent by its connection's StatementCache goes back to it, reset, when this
// ends; one of its own is simply closed. Move-only: the result set has one
// reader.
class Query {
public:
    // A statement of its own.
    explicit Query(QSqlQuery statement);
    // A statement lent by the cache under this text.
    Query(std::shared_ptr<QSqlQuery> statement, std::weak_ptr<StatementCache> cache, QString text);
    Query(Query &&other) noexcept;
    Query &operator=(Query &&) = delete;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    ~Query();

    bool next() { return m_statement->next(); }
    QVariant value(int column) const { return m_statement->value(column); }
    QSqlRecord record() const { return m_statement->record(); }
    int numRowsAffected() const { return m_statement->numRowsAffected(); }
    // Closes the result set now (the statement stays usable for its owner).
    void finish() { m_statement->finish(); }

    // The statement itself, for readers of whole results (sql::row, sql::rows).
    // Only from a named Query: a copy taken from a temporary would outlive the
    // lease and share the statement with its next borrower.
    operator QSqlQuery &() & { return *m_statement; }
    operator const QSqlQuery &() const & { return *m_statement; }
    operator QSqlQuery &() && = delete;
    operator const QSqlQuery &() const && = delete;

private:
    std::shared_ptr<QSqlQuery> m_statement;
    std::weak_ptr<StatementCache> m_cache; // empty for a statement of its own
    QString m_text;
};

} // namespace sql
