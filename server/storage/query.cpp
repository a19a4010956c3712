/*
 * Ties a statement's return to its cache to the lifetime of the one Query holding it; a move
 * passes that duty on, so the statement is given back once.
 */
#include "storage/query.h"

#include "storage/statement_cache.h"

namespace sql {

Query::Query(QSqlQuery statement)
    : m_statement(std::make_shared<QSqlQuery>(std::move(statement)))
{
}

Query::Query(std::shared_ptr<QSqlQuery> statement, std::weak_ptr<StatementCache> cache, QString text)
    : m_statement(std::move(statement))
    , m_cache(std::move(cache))
    , m_text(std::move(text))
{
}

Query::Query(Query &&other) noexcept
    : m_statement(std::move(other.m_statement))
    , m_cache(std::move(other.m_cache))
    , m_text(std::move(other.m_text))
{
    other.m_cache.reset();
}

Query::~Query()
{
    if (!m_statement)
        return; // moved from
    // Empty for an unlent statement or a cache already gone; then releasing m_statement is enough.
    if (const auto cache = m_cache.lock())
        cache->giveBack(m_text, m_statement.get());
}

} // namespace sql
