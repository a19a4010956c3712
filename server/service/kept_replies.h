#pragma once

#include "repo/company_repository.h"
#include "service/list_reply.h"

#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <mutex>

// Rendered list replies kept per company and collection, each with the data
// version of the company it was made at: a reply is served again only while
// the company's version (read from the database for every request) is still
// that one, so a write through any server ends it. The replies' bytes (JSON
// and gzip forms) stay within a budget; the least recently used go first, and
// a reply larger than the whole budget is served but not kept. Safe to use
// from every worker thread.
class KeptReplies {
public:
    // budgetBytes 0 keeps nothing.
    explicit KeptReplies(qint64 budgetBytes);

    using Render = std::function<QByteArray()>;
    // The collection's reply at this version: the kept one, or render() now
    // (kept when it fits). With gzip, its gzip form as well, made once per
    // kept reply.
    ListReply reply(qint64 companyId, const QString &collection, qint64 version, bool gzip, const Render &render);
    // The same for the company as read for this request (with its version).
    ListReply reply(const Company &company, const QString &collection, bool gzip, const Render &render)
    {
        return reply(company.id, collection, company.dataVersion, gzip, render);
    }

    // Drops every kept reply (a row changed in the database behind the
    // servers' back, which moved no data version); a reply being made now is
    // not kept either.
    void clear();

    qint64 budget() const { return m_budget; }
    qint64 bytesKept() const;

private:
    struct Entry {
        QString key;
        qint64 version;
        QByteArray json;
        QByteArray gzip;
        qint64 bytes() const { return json.size() + gzip.size(); }
    };
    using Order = std::list<Entry>; // most recently used first

    void keep(Entry entry);
    void evictOverBudget();

    const qint64 m_budget;
    mutable std::mutex m_mutex;
    Order m_order;
    QHash<QString, Order::iterator> m_index;
    qint64 m_bytes = 0;
    quint64 m_generation = 0; // moves on with every clear()
};
