// The launcher's Windows steps, cross-built and run under Wine. One group of
// checks per run, named by the first argument:
//   resources     icon group, manifest and version information of the program
//   command-line  the entry arguments from Windows command lines
//   title-bar     the title bar theme from "AppsUseLightTheme" (0, 1, absent, ...)
//   placement     the main window placed on a real window at 96, 120 and 144 DPI
//   console       console attachment and its fallbacks
//   com           the single-threaded COM apartment

#include "checks.h"
#include "child_process.h"

#include "dpi_scaling.h"
#include "win32/com_apartment.h"
#include "win32/command_line_arguments.h"
#include "win32/title_bar_theme.h"

#include <windows.h>

#include <objbase.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Makes a list comparable and readable as one text: {"", "x"} becomes "[|x]", which shows the
// empty first argument.
std::string join(const Arguments &arguments)
{
    std::string text = "[";
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i ? "|" : "") + arguments[i];
    return text + "]";
}

// Must produce the same lower-case, two-digit form as the started program, because the results are
// compared as text.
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

// A value of a started program's report, "(none)" when it did not report it.
std::string field(const ChildRun &run, const std::string &key)
{
    const auto found = run.report.find(key);
    return found == run.report.end() ? "(none)" : found->second;
}

std::string narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// ---------------------------------------------------------------- resources

void resources(Checks &checks)
{
    const std::wstring quoted = quotedChildPath();
    // The loading and version calls take a bare path, so the first and last characters, the
    // quotes, are cut off.
    const std::wstring program = quoted.substr(1, quoted.size() - 2);
    // Loaded as data, the program is mapped for resource lookups without running its code or
    // resolving its imports.
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!checks.expect(module != nullptr, "the program loads as a resource file"))
        return;

    // Icon group 101: a header of three words, then one 14-byte entry per image.
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    if (checks.expect(group != nullptr, "icon group 101 exists")) {
        const auto *bytes = static_cast<const unsigned char *>(LockResource(LoadResource(module, group)));
        // The header words are reserved, type and count, so the count is in bytes 4 and 5, low
        // byte first. Bytes 06 00 give 6.
        const WORD count = WORD(bytes[4] | (bytes[5] << 8));
        checks.expect(count == 6, "icon group 101 has six images", "count " + std::to_string(count));
        // A set drops repeated sizes. Together with the count of six, matching the six expected
        // sizes means that each occurs exactly once.
        std::set<int> sizes;
        bool imagesPresent = true;
        for (WORD i = 0; i < count; ++i) {
            // Entries start after the 6-byte header, so the third one (i = 2) begins at byte 34.
            const unsigned char *entry = bytes + 6 + 14 * i;
            // The width is a single byte, which cannot hold 256; the format stores 0 for it.
            sizes.insert(entry[0] == 0 ? 256 : entry[0]);
            // The last two bytes of an entry are the resource id of its image. The group only
            // lists images, so each one has to be looked up separately.
            const WORD id = WORD(entry[12] | (entry[13] << 8));
            imagesPresent = imagesPresent && FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        }
        checks.expect(sizes == std::set<int>{16, 24, 32, 48, 64, 256}, "icon sizes are 16, 24, 32, 48, 64 and 256");
        checks.expect(imagesPresent, "every image of the group is present");
    }

    const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    if (checks.expect(manifest != nullptr, "manifest resource 1 exists")) {
        // Resource data has no terminating zero, so the length comes from SizeofResource. The text
        // is a copy and does not depend on the module staying loaded.
        const std::string text(static_cast<const char *>(LockResource(LoadResource(module, manifest))),
                               SizeofResource(module, manifest));
        checks.expect(text.find(">PerMonitorV2<") != std::string::npos, "manifest: per-monitor DPI awareness v2");
        checks.expect(text.find("level=\"asInvoker\"") != std::string::npos, "manifest: runs as the invoking user");
        checks.expect(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
                      "manifest: Windows 10 supported");
    }
    FreeLibrary(module);

    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &unused);
    if (!checks.expect(size > 0, "version information exists"))
        return;
    // VerQueryValueW returns pointers into this buffer, so it has to stay alive and unchanged for
    // all the queries below.
    std::vector<unsigned char> info(size);
    GetFileVersionInfoW(program.c_str(), 0, size, info.data());
    void *value = nullptr;
    UINT length = 0;
    if (checks.expect(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4,
                      "version translation exists")) {
        // The translation is a list of language and code page pairs, of which the first is
        // checked. In hex, 0x0409 and 1252 (0x04e4) form the "040904e4" in the string paths below,
        // so the two places have to agree.
        const auto *words = static_cast<const WORD *>(value);
        checks.expect(words[0] == 0x0409 && words[1] == 1252, "version language US English, code page 1252");
    }
    if (checks.expect(VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO),
                      "fixed version information exists")) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        // Each half packs two 16-bit numbers: 0x00010000 is 1 and 0, 0x00000001 is 0 and 1,
        // together 1.0.0.1.
        checks.expect(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001,
                      "file version 1.0.0.1");
        checks.expect(fixed->dwFileType == VFT_APP, "file type application");
    }
    const struct {
        const wchar_t *name;
        const char *text; // null: any non-empty text
    } strings[] = {
        {L"CompanyName", "Varnel"},
        {L"FileDescription", "Varnel Crewmark - Desktop System"},
        {L"FileVersion", "1.0.0+1"},
        {L"InternalName", "Varnel_Crewmark"},
        {L"OriginalFilename", "Varnel_Crewmark.exe"},
        {L"ProductName", "Varnel Crewmark"},
        {L"ProductVersion", "1.0.0+1"},
        {L"LegalCopyright", nullptr},
    };
    for (const auto &entry : strings) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + entry.name;
        // Stays empty when the string is missing, which fails both kinds of check below without a
        // separate case.
        std::string text;
        if (VerQueryValueW(info.data(), path.c_str(), &value, &length) && length > 0)
            text = narrow(std::wstring(static_cast<const wchar_t *>(value)));
        if (entry.text)
            checks.equal(text, entry.text, "version " + narrow(entry.name));
        else
            checks.expect(!text.empty(), "version " + narrow(entry.name) + " is set");
    }
}

// ---------------------------------------------------------------- command line

void commandLine(Checks &checks)
{
    const struct {
        const char *name;
        std::wstring line;
        Arguments expected;
    } rows[] = {
        {"program only", L"C:\\V\\Varnel_Crewmark.exe", {}},
        {"plain words", L"prog one two", {"one", "two"}},
        {"runs of blanks and tabs", L"prog  one \t two ", {"one", "two"}},
        {"quoted spaces", L"prog \"two words\" x", {"two words", "x"}},
        {"quotes inside a word", L"prog a\"b c\"d", {"ab cd"}},
        {"empty quoted argument", L"prog \"\" x", {"", "x"}},
        {"escaped quote", L"prog a\\\"b", {"a\"b"}},
        {"backslashes before no quote are kept", L"prog C:\\dir\\sub\\ x\\\\y", {"C:\\dir\\sub\\", "x\\\\y"}},
        {"two backslashes then a quote", L"prog \"a\\\\\" b", {"a\\", "b"}},
        {"three backslashes then a quote", L"prog a\\\\\\\"b", {"a\\\"b"}},
        {"quoted program path with spaces", L"\"C:\\Program Files\\V\\Varnel_Crewmark.exe\" --x", {"--x"}},
        {"non-ASCII", L"prog Zo\u00EB \u0645\u0633\u0642\u0637 \U0001F600",
         {"Zo\xC3\xAB", "\xD9\x85\xD8\xB3\xD9\x82\xD8\xB7", "\xF0\x9F\x98\x80"}},
        {"lone high surrogate gives an empty argument", std::wstring(L"prog a") + wchar_t(0xD800) + L"b next",
         {"", "next"}},
        {"lone low surrogate gives an empty argument", std::wstring(L"prog first ") + wchar_t(0xDC00), {"first", ""}},
    };
    for (const auto &row : rows) {
        const Arguments actual = win32::entryArguments(row.line.c_str());
        // Both lists are joined, so a failure shows the whole split rather than the first
        // difference.
        checks.equal(join(actual), join(row.expected), std::string("split: ") + row.name);
    }

    // The real command line of a started program, read as the launcher reads it.
    ChildOptions options;
    options.mode = L"arguments";
    // Covers in one line what the rows test one by one. The part a\\"b c" has two backslashes
    // before a quote, so it becomes a\b c with the blank kept inside; the lone surrogate and the
    // "" pair each give an empty argument. That makes six arguments.
    options.arguments = std::wstring(L"\"two words\" Zo\u00EB ") + wchar_t(0xD800) + L" a\\\\\"b c\" \"\" end";
    const ChildRun run = runChild(options);
    checks.expect(run.started && run.finished && run.exitCode == 0, "started program reports its arguments",
                  "exit code " + std::to_string(run.exitCode));
    const Arguments expected{"two words", "Zo\xC3\xAB", "", "a\\b c", "", "end"};
    Arguments reported;
    // Counts up from argument0 and stops at the first missing number. An empty argument has a key
    // with an empty value, so it does not end the loop.
    for (size_t i = 0; run.report.count("argument" + std::to_string(i)); ++i)
        reported.push_back(run.report.at("argument" + std::to_string(i)));
    Arguments expectedHex;
    // The expected side is turned into hex rather than the report decoded, so bytes that are not
    // valid text would still show in a failure message.
    for (const std::string &argument : expected)
        expectedHex.push_back(hex(argument));
    checks.equal(join(reported), join(expectedHex), "process command line, program path dropped (hex)");
}

// ---------------------------------------------------------------- title bar

const wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// What the last recorded call passed, and how many calls there were. The value starts at -1, which
// is neither TRUE nor FALSE, so a value that was never set cannot pass for "light".
struct AttributeCall {
    int count = 0;
    HWND window = nullptr;
    DWORD attribute = 0;
    BOOL value = -1;
    DWORD size = 0;
};
// Global because recordAttribute is passed as a plain function pointer and has no other way to
// hand back what it saw. It has to be reset before each use, or the count carries over from the
// row before.
AttributeCall attributeCall;

// Stands in for the system call that sets a window attribute, with no effect on the window. It
// returns S_OK so that the caller takes its success path.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    ++attributeCall.count;
    attributeCall.window = window;
    attributeCall.attribute = attribute;
    attributeCall.size = size;
    // The pointer is read only when the size says it holds a BOOL; with another size the value
    // stays -1 and the check fails.
    attributeCall.value = size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
    return S_OK;
}

// The three states the setting can be in. Text stores the string "0", which looks like the dark
// value but has the wrong registry type.
enum class Stored { Nothing, Dword, Text };

bool storeSetting(Stored kind, DWORD number)
{
    HKEY key = nullptr;
    // Creates the key if it is missing and opens it otherwise. Even for Nothing the key therefore
    // exists, and it is the value inside it that is absent.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    LSTATUS status = ERROR_SUCCESS;
    if (kind == Stored::Dword) {
        status = RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number),
                                sizeof(number));
    } else if (kind == Stored::Text) {
        const wchar_t text[] = L"0";
        status = RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                sizeof(text));
    } else {
        // A value that is already absent is the wanted state, so "not found" counts as success and
        // Nothing can be stored repeatedly.
        status = RegDeleteValueW(key, L"AppsUseLightTheme");
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The window has no WS_VISIBLE and stays hidden. A failed class registration is not reported
// separately; it shows as a null window, which the caller checks. The caller also destroys the
// window.
HWND createProbeWindow(const wchar_t *className)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, className, L"Varnel Crewmark", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                           480, nullptr, nullptr, windowClass.hInstance, nullptr);
}

void titleBar(Checks &checks)
{
    const HWND window = createProbeWindow(L"CrewmarkTitleBarProbe");
    if (!checks.expect(window != nullptr, "a real window for the title bar"))
        return;
    // Just the number 0 means dark: 2 is expected to be light like 1. In the two -1 rows the
    // setting cannot be used, and the window must be left alone rather than given a default.
    const struct {
        const char *name;
        Stored kind;
        DWORD number;
        int expected; // -1: nothing is set
    } rows[] = {
        {"value 0: dark", Stored::Dword, 0, TRUE},
        {"value 1: light", Stored::Dword, 1, FALSE},
        {"value 2: not dark", Stored::Dword, 2, FALSE},
        {"value absent: unchanged", Stored::Nothing, 0, -1},
        {"value of the wrong type: unchanged", Stored::Text, 0, -1},
    };
    for (const auto &row : rows) {
        // If the setting could not be stored, the row is skipped, since it would be judging
        // whatever value the registry held before.
        if (!checks.expect(storeSetting(row.kind, row.number), std::string("store setting, ") + row.name))
            continue;
        attributeCall = {};
        const std::optional<bool> applied = win32::updateTitleBarTheme(window, &recordAttribute);
        // Both signs of "unchanged" are needed: no result returned, and no attribute call made.
        if (row.expected < 0) {
            checks.expect(!applied && attributeCall.count == 0, std::string("title bar, ") + row.name,
                          std::to_string(attributeCall.count) + " attribute calls");
            continue;
        }
        // The returned value and the recorded call are checked against the same row. For number 0
        // that means true is returned and exactly one call passes TRUE, for this window and with
        // the size of a BOOL.
        checks.expect(applied && *applied == (row.expected == TRUE) && attributeCall.count == 1
                          && attributeCall.window == window && attributeCall.attribute == 20
                          && attributeCall.size == sizeof(BOOL) && attributeCall.value == row.expected,
                      std::string("title bar, ") + row.name,
                      "calls " + std::to_string(attributeCall.count) + ", attribute "
                          + std::to_string(attributeCall.attribute) + ", value " + std::to_string(attributeCall.value));
    }
    // The real desktop window manager call, as the launcher makes it.
    storeSetting(Stored::Dword, 0);
    // Without the second argument nothing is recorded, so the returned value is the only evidence
    // here. It must be present as well as true.
    const std::optional<bool> real = win32::updateTitleBarTheme(window);
    checks.expect(real && *real, "title bar through the desktop window manager");
    // The value is left absent at the end of the group.
    storeSetting(Stored::Nothing, 0);
    DestroyWindow(window);

    // WM_SETTINGCHANGE carries the name of the changed area as a string pointer in its LPARAM,
    // hence the casts. The pointer may also be null, which the check with 0 covers.
    const wchar_t immersive[] = L"ImmersiveColorSet";
    const wchar_t policy[] = L"Policy";
    checks.expect(win32::isThemeChangeMessage(WM_DWMCOLORIZATIONCOLORCHANGED, 0), "colourisation change follows");
    checks.expect(win32::isThemeChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(immersive)),
                  "\"ImmersiveColorSet\" setting change follows");
    checks.expect(!win32::isThemeChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(policy)),
                  "other setting change is ignored");
    checks.expect(!win32::isThemeChangeMessage(WM_SETTINGCHANGE, 0), "setting change without a name is ignored");
    checks.expect(!win32::isThemeChangeMessage(WM_SIZE, 0), "other messages are ignored");
}

// ---------------------------------------------------------------- placement

const wchar_t desktopKey[] = L"Control Panel\\Desktop";

// Changes the registry, not this running process. The new DPI is seen by the program started
// afterwards, so the value has to be written before each runChild.
bool setSystemDpi(DWORD dpi)
{
    return RegSetKeyValueW(HKEY_CURRENT_USER, desktopKey, L"LogPixels", REG_DWORD, &dpi, sizeof(dpi))
        == ERROR_SUCCESS;
}

void placement(Checks &checks)
{
    for (const int dpi : {96, 120, 144}) {
        const std::string row = std::to_string(dpi) + " DPI: ";
        // Without the new DPI the whole row would be measured at the previous one, so it is
        // skipped.
        if (!checks.expect(setSystemDpi(DWORD(dpi)), row + "monitor DPI set"))
            continue;
        ChildOptions options;
        options.mode = L"placement";
        const ChildRun run = runChild(options);
        checks.expect(run.started && run.finished && run.exitCode == 0, row + "program ran",
                      "exit code " + std::to_string(run.exitCode));
        // A key the program did not report reads as "(none)", so the comparisons below fail with a
        // visible reason instead of throwing.
        auto reported = [&run](const char *key) { return field(run, key); };
        checks.equal(reported("awareness"), "2", row + "per-monitor DPI aware from the manifest");
        checks.equal(reported("com"), "yes", row + "COM initialised");
        checks.equal(reported("dpi"), std::to_string(dpi), row + "monitor DPI");
        // Uses the same logical position and size as the started program passes to placeWindow;
        // the two have to be changed together. Taking the expected numbers from toPhysical avoids
        // repeating its rounding here.
        const dpi_scaling::Geometry expected = dpi_scaling::toPhysical({10, 10}, {1280, 720}, dpi);
        const std::string geometry = std::to_string(expected.origin.x) + " " + std::to_string(expected.origin.y) + " "
            + std::to_string(expected.size.width) + " " + std::to_string(expected.size.height);
        // "placed" is what placeWindow returned and "outer" is what Windows measured afterwards.
        // Both must match, so neither a wrong calculation nor a window that was not moved passes.
        checks.equal(reported("placed"), geometry, row + "geometry applied");
        checks.equal(reported("outer"), geometry, row + "outer window measured");
        int clientWidth = 0;
        int clientHeight = 0;
        // When the key is missing nothing is parsed, both sizes stay 0, and the check for values
        // above 0 fails.
        std::sscanf(reported("client").c_str(), "%d %d", &clientWidth, &clientHeight);
        checks.expect(clientWidth > 0 && clientWidth < expected.size.width && clientHeight > 0
                          && clientHeight < expected.size.height,
                      row + "client area inside the frame", reported("client"));
        checks.equal(reported("visible"), "no", row + "window still hidden");
        // Compares two reported values rather than expecting "yes": where the function does not
        // exist both are "no", and that passes.
        checks.equal(reported("scaled"), reported("scaling-function"),
                     row + "non-client DPI scaling switched on where Windows offers it");
    }
    // Puts 96 DPI back after the loop, including when rows were skipped, so that programs started
    // later do not inherit 144.
    setSystemDpi(96);
}

// ---------------------------------------------------------------- console

void console(Checks &checks)
{
    // First without a console anywhere: neither this program nor the started one.
    FreeConsole();
    {
        ChildOptions options;
        options.mode = L"console";
        // With no console to attach to and no debugger, the started program must stay without one
        // rather than open a window of its own.
        options.detached = true;
        const ChildRun run = runChild(options);
        checks.expect(run.started && run.finished && run.exitCode == 0, "no console: program ran");
        checks.equal(field(run, "attachment"), "none", "no console, no debugger: nothing attached");
        checks.equal(field(run, "console"), "no", "no console, no debugger: no console opened");
    }
    {
        ChildOptions options;
        options.mode = L"console";
        options.detached = true;
        // The one difference from the run above is the debugger, so the new console can be put
        // down to it.
        options.debug = true;
        const ChildRun run = runChild(options);
        checks.expect(run.started && run.finished && run.exitCode == 0, "no console, debugger: program ran");
        checks.equal(field(run, "attachment"), "new", "no console, debugger: a new console");
        checks.equal(field(run, "console"), "yes", "no console, debugger: the console exists");
        // A new console is not enough: descriptors 1 and 2 must also have been pointed at it,
        // which the markers read back from its screen show.
        checks.equal(field(run, "console-shows-output"), "yes", "no console, debugger: standard output on it");
        checks.equal(field(run, "console-shows-error"), "yes", "no console, debugger: standard error on it");
    }
    // Then with a console of this program's own for the started program to share.
    if (!checks.expect(AllocConsole(), "a console to start from"))
        return;

    {
        // With the default options the started program shares the console allocated above. Its
        // screen may still hold text from others, which is why the markers carry a process id.
        ChildOptions options;
        options.mode = L"console";
        const ChildRun run = runChild(options);
        checks.expect(run.started && run.finished && run.exitCode == 0, "from a console: program ran");
        checks.equal(field(run, "attachment"), "parent", "from a console: attached to it");
        checks.equal(field(run, "console-shows-output"), "yes", "from a console: standard output on it");
        checks.equal(field(run, "console-shows-error"), "yes", "from a console: standard error on it");
    }
    {
        ChildOptions options;
        options.mode = L"console";
        // Attached to the console but with output on a pipe: attaching must not take over output
        // that the caller has redirected.
        options.pipeOutput = true;
        const ChildRun run = runChild(options);
        checks.expect(run.started && run.finished && run.exitCode == 0, "from a console, redirected: program ran");
        checks.equal(field(run, "attachment"), "parent", "from a console, redirected: attached");
        // Here "no" is the passing answer. It goes with the pipe check below, since a marker
        // missing from the screen could otherwise have been lost altogether.
        checks.equal(field(run, "console-shows-output"), "no", "from a console, redirected: standard output kept");
        checks.equal(field(run, "console-shows-error"), "no", "from a console, redirected: standard error kept");
        // Searches for the markers without their " of process ..." ending, because the started
        // program's id is not known here.
        checks.expect(run.output.find("marker on standard output") != std::string::npos
                          && run.output.find("marker on standard error") != std::string::npos,
                      "from a console, redirected: output and errors reach the pipe", run.output);
    }
}

// ---------------------------------------------------------------- COM

void com(Checks &checks)
{
    {
        // The inner block ends the object's life before the check after it, which tests that the
        // destructor released COM.
        const win32::ComApartment apartment;
        checks.expect(apartment.initialised(), "COM initialised");
        APTTYPE type = APTTYPE_CURRENT;
        APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
        // The first single-threaded apartment of a process is reported as the main one, so either
        // type is accepted.
        checks.expect(SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA),
                      "single-threaded apartment", "type " + std::to_string(int(type)));
    }
    // S_OK means the thread had no apartment left. With the single-threaded one still in place the
    // call would fail with a changed-mode error, and in an existing multithreaded one it would
    // return S_FALSE.
    checks.expect(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK, "COM released with the object");
    CoUninitialize();

    // Stays false if the thread cannot enter the multithreaded apartment, so a failed setup fails
    // the check too. The join comes before the read, so the thread has finished writing it.
    bool refused = false;
    // Apartments belong to threads, so a new thread gives the conflict a clean start and leaves
    // this one as it was.
    std::thread([&refused] {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
            const win32::ComApartment apartment;
            refused = !apartment.initialised();
            CoUninitialize();
        }
    }).join();
    checks.expect(refused, "a thread already in another apartment keeps it");
}

} // namespace

// Runs one group per process, so the console, COM and DPI changes of one group do not reach the
// process state of another. A missing argument leaves the name empty, which counts as an unknown
// group and fails rather than passing with nothing checked.
int wmain(int argc, wchar_t **argv)
{
    Checks checks;
    const std::wstring group = argc > 1 ? argv[1] : L"";
    if (group == L"resources")
        resources(checks);
    else if (group == L"command-line")
        commandLine(checks);
    else if (group == L"title-bar")
        titleBar(checks);
    else if (group == L"placement")
        placement(checks);
    else if (group == L"console")
        console(checks);
    else if (group == L"com")
        com(checks);
    else
        checks.expect(false, "known group", "unknown group \"" + narrow(group) + "\"");
    // The result of the checks becomes the exit code of the run.
    return checks.finish();
}
