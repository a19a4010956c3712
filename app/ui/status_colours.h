#pragma once
// The colours of status chips: one table per kind of status, matched on the
// exact (case-sensitive) text; a status the table does not name gets the
// table's colour for all others, or the neutral chip.
//
//   Cell::chip(w.status, StatusColours::workers().chip(w.status))
//   Cell::chip(q.stage, StatusColours::pipelineStages().chip(q.stage))

#include "ui/chip_style.h"

#include <QColor>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class StatusColours {
public:
    struct Entry {
        QString status;
        QColor colour;
    };

    StatusColours(std::initializer_list<Entry> entries, std::optional<QColor> otherwise = std::nullopt);

    // The tinted chip of the status's colour (text in it, fill 12 %, border 30 %).
    ChipStyle chip(const QString &status) const;
    // The status's colour; invalid for a neutral chip.
    QColor colour(const QString &status) const;

    // Workers: "Deployed" cyan, "Available" green, anything else neutral.
    static const StatusColours &workers();
    // Sales pipeline stages: "Contract Signed" green, anything else cyan.
    static const StatusColours &pipelineStages();

private:
    QList<Entry> m_entries;
    std::optional<QColor> m_otherwise;
};
