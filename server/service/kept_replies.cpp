#include "service/kept_replies.h"

#include "service/gzip_coding.h"

KeptReplies::KeptReplies(qint64 budgetBytes)
    : m_budget(std::max<qint64>(0, budgetBytes))
{
}

qint64 KeptReplies::bytesKept() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

ListReply KeptReplies::reply(qint64 companyId, const QString &collection, qint64 version, bool gzip, const Render &render)
{
    const QString key = QString::number(companyId) + QLatin1Char('/') + collection;
    ListReply found;
    bool current = false;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
        const auto it = m_index.constFind(key);
        if (it != m_index.cend() && (*it)->version == version) {
            m_order.splice(m_order.begin(), m_order, *it);
            found = {(*it)->json, (*it)->gzip};
            current = true;
        }
    }
    if (current) {
        if (!gzip || !found.gzip.isEmpty())
            return found;
        // Kept without its gzip form so far: made once, outside the lock
        // (should zlib fail, the engine compresses or sends it plain).
        found.gzip = gzip::compress(found.json).value_or(QByteArray());
        std::lock_guard lock(m_mutex);
        const auto it = m_index.constFind(key);
        if (it != m_index.cend() && (*it)->version == version && (*it)->gzip.isEmpty()) {
            (*it)->gzip = found.gzip;
            m_bytes += found.gzip.size();
            evictOverBudget();
        }
        return found;
    }

    ListReply made{render(), {}};
    if (m_budget == 0)
        return made; // nothing is kept: no gzip form made for the one request
    if (gzip)
        made.gzip = gzip::compress(made.json).value_or(QByteArray());
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        keep({key, version, made.json, made.gzip});
    return made;
}

void KeptReplies::clear()
{
    std::lock_guard lock(m_mutex);
    m_index.clear();
    m_order.clear();
    m_bytes = 0;
    ++m_generation;
}

void KeptReplies::keep(Entry entry)
{
    const auto it = m_index.find(entry.key);
    if (it != m_index.end()) {
        // A reply made meanwhile at a later version stays.
        if ((*it)->version > entry.version)
            return;
        m_bytes -= (*it)->bytes();
        m_order.erase(*it);
        m_index.erase(it);
    }
    if (entry.bytes() > m_budget)
        return;
    m_bytes += entry.bytes();
    m_order.push_front(std::move(entry));
    m_index.insert(m_order.front().key, m_order.begin());
    evictOverBudget();
}

void KeptReplies::evictOverBudget()
{
    while (m_bytes > m_budget && !m_order.empty()) {
        const Entry &oldest = m_order.back();
        m_bytes -= oldest.bytes();
        m_index.remove(oldest.key);
        m_order.pop_back();
    }
}
