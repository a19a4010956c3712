#pragma once
// Logical (96 DPI) window geometry turned into physical pixels for a monitor's
// DPI: each coordinate multiplied by DPI / 96 and truncated to whole pixels.
// Plain C++: the Windows steps (win32/) use it without Qt.

namespace dpi_scaling {

constexpr int baseDpi = 96;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

struct Geometry {
    Point origin;
    Size size;
    friend bool operator==(const Geometry &, const Geometry &) = default;
};

double scaleFactor(int dpi);
int scale(int logical, int dpi);

Geometry toPhysical(Point origin, Size size, int dpi);

} // namespace dpi_scaling
