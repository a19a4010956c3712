/*
 * Builds the constant list of colour schemes that pickers and theme building can read. Dark
 * entries go through one helper that derives their preview circles; the light entry is written out
 * because its flag and circles differ. The list is filled during static initialisation, so static
 * objects in other source files must not read it from their constructors.
 */
#include "theme/theme_catalogue.h"

namespace {

// Keeps the alpha byte, which the plain QColor(QRgb) constructor ignores: 0xFF0A1226 gives alpha
// 255, red 10, green 18, blue 38.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// Dark entries preview primary, surface, white and background.
ThemeOption dark(int index, const char *name, const char *description,
                 QRgb primary, QRgb accent, QRgb background, QRgb surface, QRgb border)
{
    // Values are matched to ThemeOption's fields by position, so swapping two colours still
    // compiles and shows only on screen.
    return ThemeOption{index, QString::fromUtf8(name), QString::fromUtf8(description),
                       argb(primary), argb(accent), argb(background), argb(surface), argb(border), true,
                       {argb(primary), argb(surface), argb(0xFFFFFFFF), argb(background)}};
}

} // namespace

// Each entry's first value must equal its position, because that number is what gets stored as the
// chosen theme. The light entry's last two circles are a grey and a dark slate rather than white
// and its background.
const QList<ThemeOption> themeCatalogue = {
    dark(0, "Executive Navy & Orange (Default)",
         "Default Theme \u2022 Deep Navy Blue, Slate Card, Vibrant Orange & Crisp White",
         0xFFFF5722, 0xFFFF7043, 0xFF0A1226, 0xFF131F3D, 0xFF1E325C),
    dark(1, "Royal Sapphire Blue",
         "Corporate Suite \u2022 Royal Blue, Deep Marine Blue, Cyan & White",
         0xFF2563EB, 0xFF38BDF8, 0xFF070F26, 0xFF101E45, 0xFF1D3573),
    dark(2, "Cyber Cyan & Navy",
         "High-Tech \u2022 Electric Cyan, Deep Space Navy & Crisp White",
         0xFF06B6D4, 0xFF38BDF8, 0xFF081124, 0xFF111E3B, 0xFF1C315B),
    dark(3, "Ocean Cobalt & Amber",
         "Heavy Industrial \u2022 Cobalt Blue, Warm Amber Gold & Slate",
         0xFFF59E0B, 0xFFFBBF24, 0xFF09142B, 0xFF122244, 0xFF1E376A),
    dark(4, "Emerald Marine",
         "Gulf Contracting \u2022 Emerald Green, Deep Marine Blue & White",
         0xFF10B981, 0xFF34D399, 0xFF081322, 0xFF102136, 0xFF1A3554),
    dark(5, "Indigo & Twilight Blue",
         "Modern SaaS \u2022 Indigo Purple, Twilight Blue & Crisp White",
         0xFF6366F1, 0xFF818CF8, 0xFF0B1028, 0xFF151D42, 0xFF232E63),
    dark(6, "Crimson & Midnight Blue",
         "Executive Bold \u2022 Ruby Crimson, Midnight Blue & Crisp White",
         0xFFE11D48, 0xFFFB7185, 0xFF0A0F24, 0xFF151C3D, 0xFF242E5E),
    dark(7, "Classic Obsidian (Pitch Black)",
         "Original Dark \u2022 Charcoal Gray, Pitch Black & Deep Orange",
         0xFFFF5722, 0xFFFF7043, 0xFF0C0E14, 0xFF171B24, 0xFF2C3345),
    ThemeOption{8, QStringLiteral("Daylight Sky (Clean Light)"),
                QStringLiteral("Daylight Mode \u2022 Crisp White, Ice Blue, Royal Blue & Slate Text"),
                argb(0xFF1D4ED8), argb(0xFF2563EB), argb(0xFFF1F5F9), argb(0xFFFFFFFF), argb(0xFFCBD5E1), false,
                {argb(0xFF1D4ED8), argb(0xFFFFFFFF), argb(0xFFE2E8F0), argb(0xFF0F172A)}},
};
