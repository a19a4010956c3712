#include "storage/statement_cache.h"

#include <QSqlError>

StatementCache::StatementCache(std::size_t capacity)
    : m_capacity(capacity)
{
}

StatementCache::~StatementCache() = default;

std::shared_ptr<QSqlQuery> StatementCache::borrow(const QString &text)
{
    const auto it = m_entries.find(text);
    if (it == m_entries.end() || it->second.lent)
        return nullptr;
    it->second.lent = true;
    it->second.lastUse = ++m_clock;
    return it->second.statement;
}

bool StatementCache::keep(const QString &text, const std::shared_ptr<QSqlQuery> &statement)
{
    if (m_capacity == 0 || m_entries.count(text) > 0)
        return false;
    if (m_entries.size() >= m_capacity && !makeRoom())
        return false;
    m_entries.emplace(text, Entry{statement, true, ++m_clock});
    return true;
}

void StatementCache::giveBack(const QString &text, QSqlQuery *statement)
{
    const auto it = m_entries.find(text);
    if (it == m_entries.end() || it->second.statement.get() != statement)
        return; // not one of ours (a private statement, or the cache was cleared meanwhile)
    if (statement->lastError().isValid()) {
        m_entries.erase(it);
        return;
    }
    // Closes the result set: on SQLite an unfinished read would hold its
    // snapshot (and keep the log from being checkpointed) until the next run.
    it->second.statement->finish();
    it->second.lent = false;
}

bool StatementCache::makeRoom()
{
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->second.lent && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == m_entries.end())
        return false;
    m_entries.erase(oldest);
    return true;
}
