#include "ui/chip_style.h"

#include "theme/app_theme.h"
#include "ui/tint.h"

ChipStyle ChipStyle::tinted(const QColor &colour, double fillOpacity, double borderOpacity)
{
    return {colour, withOpacity(colour, fillOpacity), withOpacity(colour, borderOpacity)};
}

ChipStyle ChipStyle::neutral()
{
    return {withOpacity(Qt::white, 0.60), withOpacity(Qt::white, 0.10),
            withOpacity(Qt::white, 0.24)};
}
