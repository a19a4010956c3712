#include "non_client_dpi_scaling.h"

#include <algorithm>
#include <vector>

namespace win32 {

namespace {

// One watch at a time per thread: the hook procedure has no context of its own.
thread_local HHOOK activeHook = nullptr;
thread_local std::vector<HWND> scaledWindows;

// Sees each window's first non-client creation message before the window does,
// which is when the switch has to be turned on.
LRESULT CALLBACK watchWindowCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto *message = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (message->message == WM_NCCREATE && !(GetWindowLongPtrW(message->hwnd, GWL_STYLE) & WS_CHILD)) {
            if (const auto enable = enableNonClientDpiScalingFunction()) {
                enable(message->hwnd);
                scaledWindows.push_back(message->hwnd);
            }
        }
    }
    return CallNextHookEx(activeHook, code, wParam, lParam);
}

} // namespace

EnableNonClientDpiScalingFunction enableNonClientDpiScalingFunction()
{
    static const auto function = [] {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        const FARPROC address = user32 ? GetProcAddress(user32, "EnableNonClientDpiScaling") : nullptr;
        return reinterpret_cast<EnableNonClientDpiScalingFunction>(reinterpret_cast<void *>(address));
    }();
    return function;
}

NonClientDpiScaling::NonClientDpiScaling()
{
    if (activeHook)
        return;
    scaledWindows.clear();
    m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &watchWindowCreation, nullptr, GetCurrentThreadId());
    activeHook = m_hook;
}

NonClientDpiScaling::~NonClientDpiScaling()
{
    if (!m_hook)
        return;
    UnhookWindowsHookEx(m_hook);
    activeHook = nullptr;
}

bool NonClientDpiScaling::scaled(HWND window) const
{
    return std::find(scaledWindows.begin(), scaledWindows.end(), window) != scaledWindows.end();
}

} // namespace win32
