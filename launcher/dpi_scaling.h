#pragma once
// Logical (96 DPI) window geometry turned into physical pixels for a monitor's
// DPI: each coordinate multiplied by DPI / 96 and truncated to whole pixels.

#include <QPoint>
#include <QSize>

namespace dpi_scaling {

constexpr int baseDpi = 96;

double scaleFactor(int dpi);
int scale(int logical, int dpi);

struct PhysicalGeometry {
    QPoint origin;
    QSize size;
};

PhysicalGeometry toPhysical(QPoint origin, QSize size, int dpi);

} // namespace dpi_scaling
