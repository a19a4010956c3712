/*
 * Splits a Windows command line and passes copies of its parts on for UTF-8 conversion.
 */
#include "command_line_arguments.h"

#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

namespace win32 {

std::vector<std::string> entryArguments(const wchar_t *commandLine)
{
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return {};
    std::vector<std::u16string> split;
    split.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        split.emplace_back(reinterpret_cast<const char16_t *>(argv[i]));
    // Pointers and texts share one block, so the texts are copied before this single free.
    LocalFree(argv);
    return command_line::fromUtf16(split);
}

std::vector<std::string> processEntryArguments()
{
    return entryArguments(GetCommandLineW());
}

} // namespace win32
