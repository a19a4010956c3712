#pragma once
// The module's entry arguments: the program's command-line arguments without the
// program path, each as UTF-8. An argument that cannot be converted is passed as
// an empty text, so positions never shift.

#include <QByteArray>
#include <QList>

#include <string>
#include <string_view>

namespace command_line {

// The most UTF-16 units of one argument that are converted.
constexpr std::size_t maxArgumentUnits = 32767;

// One UTF-16 argument (Windows) as UTF-8; empty when it holds an unpaired surrogate.
QByteArray utf16ToUtf8(std::u16string_view argument);

// One argument as the system passed it (POSIX: bytes in the UTF-8 locale); empty
// when the bytes are not valid UTF-8.
QByteArray localToUtf8(const char *argument);

// Entry arguments from the split command line, the program path first.
QList<QByteArray> fromUtf16(const QList<std::u16string> &commandLine);
QList<QByteArray> fromLocal(int argc, const char *const *argv);

} // namespace command_line
