#pragma once
// The workforce register's search, made for a keystroke over 100,000 workers.
// When a list loads, the four searched texts of every worker (full name,
// badge, trade, nationality) are lower-cased once and laid end to end in one
// buffer, each followed by a separator that no search text crosses; statuses
// become small codes. A keystroke is then one pass of a substring search over
// that buffer, moving on to the next worker after each hit. The rows found are
// exactly those that LaboursFilter::accepts.

#include "models/labour.h"
#include "screens/workforce/labours_filter.h"

#include <QString>
#include <QStringList>

#include <vector>

class LabourSearchIndex {
public:
    LabourSearchIndex() = default;
    explicit LabourSearchIndex(const std::vector<Labour> &workers);

    // The rows of `workers` (the list the index was built from) that pass
    // `filter`, in loaded order.
    std::vector<size_t> matching(const LaboursFilter &filter, const std::vector<Labour> &workers) const;

private:
    // Ends each searched text. A search text holding it is tested worker by worker.
    static constexpr char16_t kSeparator = u'\0';

    QString m_text;                 // every worker's lower-cased texts, in order
    std::vector<quint32> m_starts;  // where worker i's texts begin; one entry more at the end
    std::vector<quint32> m_status;  // worker i's status, as an index into m_statuses
    QStringList m_statuses;         // the distinct statuses
};
