#pragma once
// The module's entry arguments from a command line split into UTF-16 arguments
// (Windows): the arguments without the program path, each as UTF-8. An argument
// that cannot be converted is passed as an empty text, so positions never shift.
// Plain C++: the Windows steps (win32/) use it without Qt.

#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// The most UTF-16 units of one argument that are converted.
constexpr std::size_t maxArgumentUnits = 32767;

// One UTF-16 argument as UTF-8; empty when it holds an unpaired surrogate.
std::string utf16ToUtf8(std::u16string_view argument);

// Entry arguments from the split command line, the program path first.
std::vector<std::string> fromUtf16(const std::vector<std::u16string> &commandLine);

} // namespace command_line
