#include "window_placement.h"

namespace win32 {

namespace {

// GetDpiForMonitor (shcore.dll, Windows 8.1 and later), looked up at run time.
using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
constexpr int effectiveDpi = 0; // MDT_EFFECTIVE_DPI

GetDpiForMonitorFunction getDpiForMonitorFunction()
{
    static const auto function = [] {
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const FARPROC address = shcore ? GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
        return reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void *>(address));
    }();
    return function;
}

int systemDpi()
{
    const HDC screen = GetDC(nullptr);
    if (!screen)
        return dpi_scaling::baseDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : dpi_scaling::baseDpi;
}

} // namespace

int monitorDpi(POINT point)
{
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (const auto getDpi = getDpiForMonitorFunction(); getDpi && monitor) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(getDpi(monitor, effectiveDpi, &x, &y)) && x > 0)
            return int(x);
    }
    return systemDpi();
}

bool placeWindow(HWND window, dpi_scaling::Geometry physical)
{
    return SetWindowPos(window, nullptr, physical.origin.x, physical.origin.y, physical.size.width,
                        physical.size.height, SWP_NOZORDER | SWP_NOACTIVATE)
        != FALSE;
}

dpi_scaling::Geometry placeWindow(HWND window, dpi_scaling::Point origin, dpi_scaling::Size size)
{
    const dpi_scaling::Geometry physical = dpi_scaling::toPhysical(origin, size, monitorDpi({origin.x, origin.y}));
    if (!placeWindow(window, physical))
        return {};
    return physical;
}

} // namespace win32
