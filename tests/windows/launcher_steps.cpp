// A windowed program that runs the launcher's Windows steps as the launcher does,
// with the launcher's resources (icon, manifest, version information), and
// writes what it saw to a report file for win32_steps_tests. What to run comes
// from the environment, so the command line is entirely the test's:
//   CREWMARK_STEPS_MODE   "console", "arguments" or "placement"
//   CREWMARK_STEPS_REPORT the report file (key=value lines, UTF-8)

#include "win32/com_apartment.h"
#include "win32/command_line_arguments.h"
#include "win32/console_attachment.h"
#include "win32/non_client_dpi_scaling.h"
#include "win32/window_placement.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

namespace {

// An unset or empty variable gives an empty string, and so does a value that does not fit: the
// call then returns the size it needs, which is above 1023. A value of 1023 characters is the
// longest returned.
std::wstring environment(const wchar_t *name)
{
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    return length > 0 && length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

// GetConsoleMode succeeds on console handles and fails on pipes and files, so its success is the
// answer and the mode itself is dropped.
bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool hasConsole()
{
    // CONOUT$ names the attached console's screen buffer even when the standard handles are
    // redirected, so the answer does not depend on where output goes.
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    const bool console = isConsole(output);
    CloseHandle(output);
    return console;
}

// The text of this process's console screen buffer, empty without a console.
std::string consoleText()
{
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::string text;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        // The whole buffer is read, not just the visible window: 80 columns by 300 rows is 24000
        // cells. Rows follow each other without line breaks, so a marker that wraps at the right
        // edge is still found in one piece.
        const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
        std::string buffer(cells, ' ');
        DWORD read = 0;
        if (ReadConsoleOutputCharacterA(output, buffer.data(), cells, {0, 0}, &read))
            text = buffer.substr(0, read);
    }
    CloseHandle(output);
    return text;
}

// Hex keeps an argument with a line break or non-ASCII bytes from disturbing the line-based
// report. "Zo" becomes "5a6f". The bytes are read as unsigned, because a negative char would index
// before the digits.
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

std::string console()
{
    // Attaching comes before the writes below, since they test where descriptors 1 and 2 lead
    // afterwards.
    const win32::ConsoleAttachment attachment = win32::attachConsole();
    std::string report = std::string("attachment=") + win32::name(attachment) + "\n";
    report += std::string("console=") + (hasConsole() ? "yes" : "no") + "\n";
    // Descriptors 1 and 2: what the module's output ends up on.
    // Marked with the process id: a shared console keeps earlier programs' lines.
    const std::string process = " of process " + std::to_string(GetCurrentProcessId());
    const std::string output = "marker on standard output" + process;
    const std::string error = "marker on standard error" + process;
    // _write has no stdio buffer, so both markers have left the program before the screen is read
    // back.
    _write(1, (output + "\n").data(), unsigned(output.size() + 1));
    _write(2, (error + "\n").data(), unsigned(error.size() + 1));
    const std::string text = consoleText();
    // The search leaves out the newline, which moves the cursor and is not stored as a cell.
    report += std::string("console-shows-output=") + (text.find(output) != std::string::npos ? "yes" : "no") + "\n";
    report += std::string("console-shows-error=") + (text.find(error) != std::string::npos ? "yes" : "no") + "\n";
    return report;
}

// Writes one line per argument, in order. An empty argument still gives the line "argument=", so
// it keeps its place in the count.
std::string arguments()
{
    std::string report;
    for (const std::string &argument : win32::processEntryArguments())
        report += "argument=" + hex(argument) + "\n";
    return report;
}

std::string placement()
{
    const win32::ComApartment com;
    std::string report = std::string("com=") + (com.initialised() ? "yes" : "no") + "\n";
    // Written as a number: 2 is per-monitor awareness, for both version 1 and version 2 contexts.
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    report += "awareness=" + std::to_string(int(awareness)) + "\n";
    report += "dpi=" + std::to_string(win32::monitorDpi({10, 10})) + "\n";

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CrewmarkPlacementProbe";
    RegisterClassExW(&windowClass);

    HWND window = nullptr;
    bool scaled = false;
    {
        const win32::NonClientDpiScaling scaling;
        // WS_VISIBLE is left out, so "visible=yes" further down would mean that a later step
        // showed the window.
        window = CreateWindowExW(0, windowClass.lpszClassName, L"Varnel Crewmark", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        scaled = window && scaling.scaled(window);
    }
    // The report ends early but the exit code stays 0; the tests notice through the missing keys.
    if (!window)
        return report + "window=none\n";
    const dpi_scaling::Geometry placed = win32::placeWindow(window, {10, 10}, {1280, 720});
    RECT outer{};
    RECT client{};
    // Measured from Windows separately from the geometry placeWindow returned, so the tests can
    // compare the two. Edges become sizes by subtraction: left 10 and right 1290 give width 1280.
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    report += "placed=" + std::to_string(placed.origin.x) + " " + std::to_string(placed.origin.y) + " "
        + std::to_string(placed.size.width) + " " + std::to_string(placed.size.height) + "\n";
    report += "outer=" + std::to_string(outer.left) + " " + std::to_string(outer.top) + " "
        + std::to_string(outer.right - outer.left) + " " + std::to_string(outer.bottom - outer.top) + "\n";
    report += "client=" + std::to_string(client.right - client.left) + " " + std::to_string(client.bottom - client.top)
        + "\n";
    report += std::string("visible=") + (IsWindowVisible(window) ? "yes" : "no") + "\n";
    report += std::string("scaling-function=") + (win32::enableNonClientDpiScalingFunction() ? "yes" : "no") + "\n";
    report += std::string("scaled=") + (scaled ? "yes" : "no") + "\n";
    DestroyWindow(window);
    return report;
}

} // namespace

// Exit code 2 means an unknown mode, with no report file opened; 3 means the report could not be
// opened or fully written; 0 means it is complete.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring mode = environment(L"CREWMARK_STEPS_MODE");
    const std::wstring reportPath = environment(L"CREWMARK_STEPS_REPORT");
    std::string report;
    if (mode == L"console")
        report = console();
    else if (mode == L"arguments")
        report = arguments();
    else if (mode == L"placement")
        report = placement();
    else
        return 2;
    // Binary mode keeps "\n" as a single byte.
    FILE *file = _wfopen(reportPath.c_str(), L"wb");
    if (!file)
        return 3;
    const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    // fclose stands first so that the file is closed even after a short write, and so that a
    // failure while flushing also gives 3.
    return std::fclose(file) == 0 && written ? 0 : 3;
}
