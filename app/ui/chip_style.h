#pragma once
// The three colours of a rounded chip: text, fill and border.
//
//   ChipStyle::tinted(AppTheme::info())   text in the colour, fill 12 %, border 30 %
//   ChipStyle::neutral()                     the theme's text colour: text 60 %, fill 10 %, border 24 %
//   ChipStyle::tinted(c, 0.15, 0.5)          other strengths (the shell's theme chip)

#include <QColor>
#include <QMetaType>

struct ChipStyle {
    QColor text;
    QColor fill;
    QColor border;

    static ChipStyle tinted(const QColor &colour, double fillOpacity = 0.12, double borderOpacity = 0.30);
    static ChipStyle neutral();
    bool operator==(const ChipStyle &) const = default;
};
Q_DECLARE_METATYPE(ChipStyle)
