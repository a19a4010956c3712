/*
 * Makes section headings, leaving the fields only cards use at their defaults.
 */
#include "ui/card.h"

Card Card::heading(const QString &text, const QColor &colour)
{
    Card c;
    c.kind = Kind::Heading;
    c.title = text;
    c.accent = colour;
    return c;
}
