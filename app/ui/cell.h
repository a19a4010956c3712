#pragma once
// What one table cell shows: the value a column's function returns for a record.
// The record table's delegate draws it; no widget is made per cell.
//
//   Cell::plain(l.trade_name)                       (a QString converts to a plain cell too)
//   Cell::bold(l.badge_no)
//   Cell::coloured(c.client_code, AppTheme::info(), true)
//   Cell::twoLines(l.fullName(), l.camp_location)   second line small and dimmed
//   Cell::plain(name).withSecondLine(badge, AppTheme::info())   a small coloured second line
//   Cell::chip(l.status, ChipStyle::tinted(AppTheme::good()))
//   Cell::action("edit", "Edit Profile")            an icon button; RecordTable::actionClicked
//   Cell::plain(x).withColour(c).withBold()         modifiers combine

#include "ui/chip_style.h"

#include <QColor>
#include <QMetaType>
#include <QString>

struct Cell {
    enum class Kind { Text, Chip, Action };

    Kind kind = Kind::Text;
    QString text;        // the shown text; for an action cell, its tooltip
    QString secondLine;  // small dimmed line under the text (Text cells)
    QColor secondLineColour; // its colour; invalid means dimmed text
    QColor colour;       // text colour; invalid means the view's own text colour
    bool boldText = false;
    ChipStyle chipStyle; // Chip cells
    QString icon;        // Action cells: the icon font glyph name

    Cell() = default;
    Cell(const QString &plainText) : text(plainText) {} // NOLINT: implicit on purpose
    Cell(const char *plainText) : text(QString::fromUtf8(plainText)) {}

    static Cell plain(const QString &text);
    static Cell bold(const QString &text);
    static Cell coloured(const QString &text, const QColor &colour, bool bold = false);
    static Cell twoLines(const QString &text, const QString &secondLine);
    static Cell chip(const QString &text, const ChipStyle &style);
    static Cell chip(const QString &text, const QColor &colour); // tinted: fill 12 %, border 30 %
    static Cell action(const QString &iconName, const QString &tooltip);

    Cell withColour(const QColor &c) const;
    Cell withBold(bool on = true) const;
    Cell withSecondLine(const QString &line) const;
    Cell withSecondLine(const QString &line, const QColor &colour) const;
};
Q_DECLARE_METATYPE(Cell)
