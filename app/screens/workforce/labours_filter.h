#pragma once
// The workforce register's filter. Each loaded worker carries its searchable
// texts lower-cased once, when the list is loaded, so a keystroke only runs
// substring tests over the rows; the table model keeps the rows that pass in
// loaded order, and no widget is rebuilt.

#include "models/labour.h"

#include <QString>
#include <QStringMatcher>

#include <array>

// A worker as the register lists it.
struct ListedLabour {
    Labour labour;
    // fullName, badge_no, trade_name and nationality, lower-cased.
    std::array<QString, 4> searchTexts;

    static ListedLabour of(Labour labour);
};

class LaboursFilter {
public:
    static inline const QString allStatuses = QStringLiteral("All");

    // `search` as typed (not trimmed); `status` one of "All", "Deployed",
    // "Available", "On Leave" (an empty choice counts as "All").
    explicit LaboursFilter(const QString &search = {}, const QString &status = allStatuses);

    // The lower-cased search text is a substring of the worker's name, badge,
    // trade or nationality (an empty search passes), and the status filter is
    // "All" or equals the worker's status exactly.
    bool accepts(const ListedLabour &worker) const;

private:
    QString m_needle;
    QStringMatcher m_matcher;
    QString m_status;
    bool m_anyStatus;
};
