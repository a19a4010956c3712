#include "labour_search_index.h"

#include <QHash>
#include <QStringMatcher>

#include <algorithm>

namespace {

// Appends `text` lower-cased, as QString::toLower gives it.
void appendLower(QString &out, const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        out += text.toLower();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + at;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *dst++ = (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
    }
}

} // namespace

LabourSearchIndex::LabourSearchIndex(const std::vector<Labour> &workers)
{
    qsizetype length = 0;
    for (const Labour &w : workers)
        length += w.first_name.size() + w.last_name.size() + w.badge_no.size() + w.trade_name.size()
                  + w.nationality.size() + 5;
    m_text.reserve(length);
    m_starts.reserve(workers.size() + 1);
    m_status.reserve(workers.size());
    QHash<QString, quint32> codes;
    for (const Labour &w : workers) {
        m_starts.push_back(quint32(m_text.size()));
        for (const QString &text : {w.fullName(), w.badge_no, w.trade_name, w.nationality}) {
            appendLower(m_text, text);
            m_text += QChar(kSeparator);
        }
        const auto code = codes.constFind(w.status);
        if (code != codes.cend()) {
            m_status.push_back(*code);
        } else {
            codes.insert(w.status, quint32(m_statuses.size()));
            m_status.push_back(quint32(m_statuses.size()));
            m_statuses.append(w.status);
        }
    }
    m_starts.push_back(quint32(m_text.size()));
}

std::vector<size_t> LabourSearchIndex::matching(const LaboursFilter &filter, const std::vector<Labour> &workers) const
{
    std::vector<size_t> rows;
    const size_t count = m_status.size();
    const quint32 wanted = filter.anyStatus() ? 0 : quint32(m_statuses.indexOf(filter.status()));
    if (!filter.anyStatus() && wanted == quint32(-1))
        return rows;   // no worker has that status
    auto statusPasses = [&](size_t row) { return filter.anyStatus() || m_status[row] == wanted; };

    const QString &needle = filter.needle();
    if (needle.isEmpty()) {
        for (size_t row = 0; row < count; ++row) {
            if (statusPasses(row))
                rows.push_back(row);
        }
        return rows;
    }
    if (needle.contains(QChar(kSeparator))) {
        for (size_t row = 0; row < count && row < workers.size(); ++row) {
            if (filter.accepts(workers[row]))
                rows.push_back(row);
        }
        return rows;
    }

    const QStringView text(m_text);
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const bool oneChar = needle.size() == 1;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = oneChar ? text.indexOf(needle.front(), from) : matcher.indexIn(text, from);
        if (at < 0)
            break;
        // The worker whose texts hold the hit; the next search starts after them.
        const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), quint32(at));
        const size_t row = size_t(next - m_starts.cbegin()) - 1;
        if (statusPasses(row))
            rows.push_back(row);
        from = qsizetype(*next);
    }
    return rows;
}
