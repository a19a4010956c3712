#include "dpi_scaling.h"

namespace dpi_scaling {

double scaleFactor(int dpi)
{
    return double(dpi) / baseDpi;
}

int scale(int logical, int dpi)
{
    // Whole-number arithmetic: 10 * 120 / 96 is exactly 12.5 and truncates to 12.
    return int(qint64(logical) * dpi / baseDpi);
}

PhysicalGeometry toPhysical(QPoint origin, QSize size, int dpi)
{
    return {QPoint(scale(origin.x(), dpi), scale(origin.y(), dpi)),
            QSize(scale(size.width(), dpi), scale(size.height(), dpi))};
}

} // namespace dpi_scaling
