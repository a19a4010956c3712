// Windows-only steps of the launcher, handed to the plain Win32 code in win32/:
// console attachment, the command line as UTF-16, non-client DPI scaling, the
// window placed in physical pixels and a title bar that follows the user's
// light/dark app setting.

#include "platform_integration.h"

#include "resources/resource.h"
#include "win32/command_line_arguments.h"
#include "win32/console_attachment.h"
#include "win32/crash_report.h"
#include "win32/non_client_dpi_scaling.h"
#include "win32/title_bar_theme.h"
#include "win32/window_placement.h"

#include <QAbstractNativeEventFilter>
#include <QtGlobal>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <memory>
#include <optional>

namespace platform {

namespace {

// Follows changes of the light/dark setting while the program runs.
class TitleBarThemeFilter : public QAbstractNativeEventFilter {
public:
    explicit TitleBarThemeFilter(HWND window) : m_window(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == m_window && win32::isThemeChangeMessage(msg->message, msg->lParam))
            win32::updateTitleBarTheme(m_window);
        return false; // Qt handles the message as well
    }

private:
    HWND m_window;
};

std::unique_ptr<TitleBarThemeFilter> titleBarFilter;

void setIcon(HWND window, WPARAM which, int widthMetric, int heightMetric)
{
    const auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                                    IMAGE_ICON, GetSystemMetrics(widthMetric),
                                                    GetSystemMetrics(heightMetric), 0));
    if (icon)
        SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

// Wine's ntdll has entry points of its own; Windows' has none of them.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

void prepareProcess()
{
    win32::attachConsole();
    // A crash says where on standard error (a file or the console just attached).
    win32::reportCrashes();
    // Under Wine, Qt's GDI font engine can crash while it loads a fallback font
    // for a text it elides (reading the font's names in Wine's GDI); Qt's
    // FreeType engine draws the same fonts there. Windows itself keeps the GDI
    // engine, and a platform chosen by the user (QT_QPA_PLATFORM) stands.
    if (underWine() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    // Qt keeps the stack of its regular expressions' compiled (JIT) code in a
    // thread_local. With MinGW's runtime a thread's thread_local storage can be
    // freed before the destructors of its thread_local objects run, so a worker
    // thread that matched an expression frees freed memory as it ends: the
    // thread's exit fails half-way and leaves the threads library's key lock
    // taken, and the program then never ends when its window closes. Without
    // the JIT there is no such stack; the interpreter matches the same.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
}

QList<QByteArray> entryArguments(int, char **)
{
    QList<QByteArray> arguments;
    for (const std::string &argument : win32::processEntryArguments())
        arguments.append(QByteArray::fromStdString(argument));
    return arguments;
}

void prepareWindow(QWidget *window, QPoint origin, QSize size)
{
    HWND hwnd = nullptr;
    {
        // The native window is created here, still hidden, with the switch on.
        const win32::NonClientDpiScaling scaling;
        hwnd = reinterpret_cast<HWND>(window->winId());
    }
    // Physical pixels for the monitor nearest the origin, truncated, for the
    // outer window; Qt takes the new geometry from the window's messages.
    win32::placeWindow(hwnd, {origin.x(), origin.y()}, {size.width(), size.height()});
    // That geometry is explicit: Qt must not size the window to its contents or
    // move it when it is first shown.
    window->setAttribute(Qt::WA_Resized);
    window->setAttribute(Qt::WA_Moved);
    // The program's icon (icon group 101) in the title bar and the task bar.
    setIcon(hwnd, ICON_BIG, SM_CXICON, SM_CYICON);
    setIcon(hwnd, ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
    win32::updateTitleBarTheme(hwnd);
    titleBarFilter = std::make_unique<TitleBarThemeFilter>(hwnd);
    QCoreApplication::instance()->installNativeEventFilter(titleBarFilter.get());
}

} // namespace platform
