#include "labours_filter.h"

LaboursFilter::LaboursFilter(const QString &search, const QString &status)
    : m_needle(search.toLower()),
      m_status(status),
      m_anyStatus(status.isEmpty() || status == allStatuses)
{
}

bool LaboursFilter::accepts(const Labour &worker) const
{
    if (!m_anyStatus && worker.status != m_status)
        return false;
    if (m_needle.isEmpty())
        return true;
    for (const QString &text : {worker.fullName(), worker.badge_no, worker.trade_name, worker.nationality}) {
        if (text.toLower().contains(m_needle))
            return true;
    }
    return false;
}
