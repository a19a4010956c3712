#pragma once
// The Material icon font, embedded as a resource, with its glyphs by name.
//
//   label->setFont(IconFont::font(18));
//   label->setText(IconFont::glyph("dashboard"));
//   button->setIcon(IconFont::icon("person_add", Qt::white));
//   painter.setFont(IconFont::font(16)); painter.drawText(rect, IconFont::glyph("edit"));
//
// Names are the font's own ("assignment_turned_in", "account_balance_wallet", ...);
// an unknown name gives an empty glyph and an empty icon (and a debug warning once).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class IconFont {
public:
    // The family registered from the resource (registered on first use).
    static QString family();
    static QFont font(int pixelSize);
    // The glyph's code point, or 0 for an unknown name.
    static char32_t codepoint(const QString &name);
    // The glyph as text to draw in `font()`; empty for an unknown name.
    static QString glyph(const QString &name);
    // The glyph drawn in `colour`, for buttons, menus and list rows.
    static QIcon icon(const QString &name, const QColor &colour);
};
