#pragma once
// What one entry of a card list shows: a card (icon, two lines of text, an
// optional right-hand pair of lines, an optional button) or a section heading.
// A card list's model computes it for a row when the row is drawn; the card
// list's delegate paints it, so no widget is made per card.
//
//   Card c;
//   c.accent = AppTheme::warning();
//   c.icon = "assignment_late";
//   c.title = name;  c.detail = "Visa Expiry: " + date;
//   c.button = "Process Renewal";
//   Card::heading("✓ Compliant Workforce", AppTheme::good());

#include <QColor>
#include <QMetaType>
#include <QString>

struct Card {
    enum class Kind { Card, Heading };
    enum class ButtonLook {
        Tinted, // accent text on a faint accent fill with an accent outline
        Filled  // dark text on the accent
    };

    Kind kind = Kind::Card;
    QColor accent;              // icon, second right-hand line, button; a heading's text
    QString icon;               // icon font glyph name; empty: no icon
    bool iconTile = false;      // the icon sits on a tile tinted in the accent
    QString title;              // bold first line (a heading's text)
    QColor titleColour;         // invalid: the view's text colour
    QString detail;             // second line, smaller
    QColor detailColour;        // invalid: the view's text colour, dimmed
    QString sideTop;            // right-hand column, first line
    QString sideBottom;         // right-hand column, second line, bold, in the accent
    QString button;             // button text; empty: no button
    ButtonLook buttonLook = ButtonLook::Tinted;
    QColor fill;                // card background
    QColor border;              // card outline

    static Card heading(const QString &text, const QColor &colour);

    bool isHeading() const { return kind == Kind::Heading; }
    bool hasButton() const { return kind == Kind::Card && !button.isEmpty(); }
};
Q_DECLARE_METATYPE(Card)
