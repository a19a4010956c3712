#include "ui/cell.h"

Cell Cell::plain(const QString &text)
{
    return Cell(text);
}

Cell Cell::bold(const QString &text)
{
    return Cell(text).withBold();
}

Cell Cell::coloured(const QString &text, const QColor &colour, bool bold)
{
    return Cell(text).withColour(colour).withBold(bold);
}

Cell Cell::twoLines(const QString &text, const QString &secondLine)
{
    return Cell(text).withSecondLine(secondLine);
}

Cell Cell::chip(const QString &text, const ChipStyle &style)
{
    Cell c(text);
    c.kind = Kind::Chip;
    c.chipStyle = style;
    return c;
}

Cell Cell::chip(const QString &text, const QColor &colour)
{
    return chip(text, ChipStyle::tinted(colour));
}

Cell Cell::action(const QString &iconName, const QString &tooltip)
{
    Cell c(tooltip);
    c.kind = Kind::Action;
    c.icon = iconName;
    return c;
}

Cell Cell::withColour(const QColor &c) const
{
    Cell copy = *this;
    copy.colour = c;
    return copy;
}

Cell Cell::withBold(bool on) const
{
    Cell copy = *this;
    copy.boldText = on;
    return copy;
}

Cell Cell::withSecondLine(const QString &line) const
{
    Cell copy = *this;
    copy.secondLine = line;
    return copy;
}

Cell Cell::withSecondLine(const QString &line, const QColor &colour) const
{
    Cell copy = withSecondLine(line);
    copy.secondLineColour = colour;
    return copy;
}
