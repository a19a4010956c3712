#pragma once
// The module's entry arguments from a Windows command line: split by the Windows
// rules, the program path dropped, each argument converted from UTF-16 to UTF-8
// (see command_line.h). A command line that cannot be split gives no arguments.

#include <string>
#include <vector>

namespace win32 {

std::vector<std::string> entryArguments(const wchar_t *commandLine);

// The entry arguments of this process.
std::vector<std::string> processEntryArguments();

} // namespace win32
