// Windows-only steps of the launcher: console attachment, COM, the command line
// as UTF-16, non-client DPI scaling and a title bar that follows the user's
// light/dark app setting.

#include "platform_integration.h"

#include "command_line.h"
#include "resources/resource.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>
#include <memory>
#include <string>

namespace platform {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs do not name it.
constexpr DWORD darkModeAttribute = 20;
constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t appsUseLightTheme[] = L"AppsUseLightTheme";

// Standard output and error to the console of this process; where a stream
// cannot be reopened its descriptor becomes a copy of standard output's.
void redirectToConsole()
{
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

bool hasStandardOutput()
{
    const int descriptor = _fileno(stdout);
    return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
}

// Dark title bar when the user's apps are dark ("AppsUseLightTheme" is 0); an
// unreadable value leaves the system default.
void updateTitleBarTheme(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, personalizeKey, appsUseLightTheme, RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, darkModeAttribute, &dark, sizeof(dark));
}

// Non-client DPI scaling is turned on while a top-level window handles its first
// message, where Windows offers the function (looked up by name: Windows 10 1607
// and later).
using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
HHOOK creationHook = nullptr;

EnableNonClientDpiScalingFunction enableNonClientDpiScaling()
{
    static const auto function = [] {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC address = user32 ? GetProcAddress(user32, "EnableNonClientDpiScaling") : nullptr;
        return reinterpret_cast<EnableNonClientDpiScalingFunction>(reinterpret_cast<void *>(address));
    }();
    return function;
}

LRESULT CALLBACK watchWindowCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto *message = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (message->message == WM_NCCREATE && !(GetWindowLongPtrW(message->hwnd, GWL_STYLE) & WS_CHILD)) {
            if (const auto enable = enableNonClientDpiScaling())
                enable(message->hwnd);
        }
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

// Follows changes of the light/dark setting while the program runs.
class TitleBarThemeFilter : public QAbstractNativeEventFilter {
public:
    explicit TitleBarThemeFilter(HWND window) : m_window(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != m_window)
            return false;
        const bool colourisationChanged = msg->message == WM_DWMCOLORIZATIONCOLORCHANGED;
        const bool appModeChanged = msg->message == WM_SETTINGCHANGE && msg->lParam
            && std::wstring(reinterpret_cast<const wchar_t *>(msg->lParam)) == L"ImmersiveColorSet";
        if (colourisationChanged || appModeChanged)
            updateTitleBarTheme(m_window);
        return false; // Qt handles the message as well
    }

private:
    HWND m_window;
};

std::unique_ptr<TitleBarThemeFilter> titleBarFilter;

} // namespace

void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Started from a command prompt: write there unless output is already
        // redirected to a file or a pipe.
        if (!hasStandardOutput())
            redirectToConsole();
        return;
    }
    if (IsDebuggerPresent() && AllocConsole())
        redirectToConsole();
}

ComApartment::ComApartment()
{
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

QList<QByteArray> entryArguments(int, char **)
{
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    QList<std::u16string> commandLine;
    for (int i = 0; i < count; ++i)
        commandLine.append(std::u16string(reinterpret_cast<const char16_t *>(argv[i])));
    LocalFree(argv);
    return command_line::fromUtf16(commandLine);
}

void prepareWindow(QWidget *window)
{
    // The native window is created here, still hidden, with the hook watching.
    creationHook = SetWindowsHookExW(WH_CALLWNDPROC, &watchWindowCreation, nullptr, GetCurrentThreadId());
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    if (creationHook) {
        UnhookWindowsHookEx(creationHook);
        creationHook = nullptr;
    }
    // The program's icon (icon group 101) in the title bar and the task bar.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (const HICON bigIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)))
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (const HICON smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)))
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    updateTitleBarTheme(hwnd);
    titleBarFilter = std::make_unique<TitleBarThemeFilter>(hwnd);
    QCoreApplication::instance()->installNativeEventFilter(titleBarFilter.get());
}

} // namespace platform
