#include "dpi_scaling.h"

#include <cstdint>

namespace dpi_scaling {

double scaleFactor(int dpi)
{
    return double(dpi) / baseDpi;
}

int scale(int logical, int dpi)
{
    // Whole-number arithmetic: 10 * 120 / 96 is exactly 12.5 and truncates to 12.
    return int(std::int64_t(logical) * dpi / baseDpi);
}

Geometry toPhysical(Point origin, Size size, int dpi)
{
    return {{scale(origin.x, dpi), scale(origin.y, dpi)}, {scale(size.width, dpi), scale(size.height, dpi)}};
}

} // namespace dpi_scaling
