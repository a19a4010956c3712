#include "labours_filter.h"

ListedLabour ListedLabour::of(Labour labour)
{
    ListedLabour listed{std::move(labour), {}};
    const Labour &l = listed.labour;
    listed.searchTexts = {l.fullName().toLower(), l.badge_no.toLower(), l.trade_name.toLower(),
                          l.nationality.toLower()};
    return listed;
}

LaboursFilter::LaboursFilter(const QString &search, const QString &status)
    : m_needle(search.toLower()),
      m_matcher(m_needle, Qt::CaseSensitive),
      m_status(status),
      m_anyStatus(status.isEmpty() || status == allStatuses)
{
}

bool LaboursFilter::accepts(const ListedLabour &worker) const
{
    if (!m_anyStatus && worker.labour.status != m_status)
        return false;
    if (m_needle.isEmpty())
        return true;
    for (const QString &text : worker.searchTexts) {
        if (m_matcher.indexIn(text) >= 0)
            return true;
    }
    return false;
}
