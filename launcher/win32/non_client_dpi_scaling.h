#pragma once
// Non-client DPI scaling (title bar, borders, menus drawn at the monitor's DPI)
// for the top-level windows that the thread creates while a NonClientDpiScaling
// object lives. Windows 10 1607 and later offer the switch; it is looked up by
// name at run time and skipped where it is missing.

#include <windows.h>

namespace win32 {

using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);

// EnableNonClientDpiScaling from the user-interface system library, or null.
EnableNonClientDpiScalingFunction enableNonClientDpiScalingFunction();

class NonClientDpiScaling {
public:
    NonClientDpiScaling();
    ~NonClientDpiScaling();
    NonClientDpiScaling(const NonClientDpiScaling &) = delete;
    NonClientDpiScaling &operator=(const NonClientDpiScaling &) = delete;

    // Whether the switch was turned on for the window while this object watched.
    bool scaled(HWND window) const;

private:
    HHOOK m_hook = nullptr;
};

} // namespace win32
