#pragma once
// A colour at a given opacity, for tints, chip fills and faint outlines:
//   withOpacity(AppTheme::info(), 0.12)

#include <QColor>

inline QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}
