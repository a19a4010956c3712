#pragma once
// The main window's place on the monitor nearest its origin: the logical origin
// and size multiplied by the monitor's DPI / 96 and truncated to whole pixels
// (dpi_scaling.h), applied to the outer window (frame and title bar included).

#include "dpi_scaling.h"

#include <windows.h>

namespace win32 {

// The effective DPI of the monitor nearest the point; the system DPI where
// Windows has no per-monitor DPI (before Windows 8.1).
int monitorDpi(POINT point);

// Moves and sizes the outer window to the physical geometry, without changing
// its z-order or activating it. False when Windows refused.
bool placeWindow(HWND window, dpi_scaling::Geometry physical);

// Places the window by its logical geometry on the monitor nearest the origin.
// Gives the physical geometry, or an empty one when Windows refused.
dpi_scaling::Geometry placeWindow(HWND window, dpi_scaling::Point origin, dpi_scaling::Size size);

} // namespace win32
