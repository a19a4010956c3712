#pragma once
// The workforce register's filter: a search text and a status. A worker passes
// when the lower-cased search text is a substring of its lower-cased full
// name, badge, trade or nationality (an empty search passes), and the status
// is "All" or equals the worker's status exactly. LabourSearchIndex gives the
// same answer for a whole list at once; accepts() is the rule for one worker.

#include "models/labour.h"

#include <QString>

class LaboursFilter {
public:
    static inline const QString allStatuses = QStringLiteral("All");

    // `search` as typed (not trimmed); `status` one of "All", "Deployed",
    // "Available", "On Leave" (an empty choice counts as "All").
    explicit LaboursFilter(const QString &search = {}, const QString &status = allStatuses);

    bool accepts(const Labour &worker) const;

    // The search text lower-cased.
    const QString &needle() const { return m_needle; }
    const QString &status() const { return m_status; }
    bool anyStatus() const { return m_anyStatus; }

private:
    QString m_needle;
    QString m_status;
    bool m_anyStatus;
};
