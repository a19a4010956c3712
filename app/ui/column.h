#pragma once
// One column of a record table, declared as data: its header, the cell it shows
// for a record, and an optional starting width (0: shares the free width).
//
//   const std::vector<Column<Labour>> columns = {
//       {"Badge No",    [](const Labour &l) { return Cell::bold(l.badge_no); }, 110},
//       {"Worker Name", [](const Labour &l) { return Cell::twoLines(l.fullName(), l.camp_location); }},
//       {"Status",      [](const Labour &l) { return Cell::chip(l.status, statusStyle(l.status)); }},
//   };

#include "ui/cell.h"

#include <QString>
#include <functional>

template <class T>
struct Column {
    QString header;
    std::function<Cell(const T &)> cell;
    int width = 0;
};
