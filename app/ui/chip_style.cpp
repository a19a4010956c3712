#include "ui/chip_style.h"

#include "theme/app_theme.h"
#include "ui/tint.h"

ChipStyle ChipStyle::tinted(const QColor &colour, double fillOpacity, double borderOpacity)
{
    return {colour, withOpacity(colour, fillOpacity), withOpacity(colour, borderOpacity)};
}

ChipStyle ChipStyle::neutral()
{
    // In the current theme's text colour: white on the dark themes, dark on the
    // light ones, so the chip reads on the table's surface in every theme.
    const QColor text = AppTheme::current().onSurface;
    return {withOpacity(text, 0.60), withOpacity(text, 0.10), withOpacity(text, 0.24)};
}
