/*
 * Turns split UTF-16 arguments into UTF-8 byte strings, one code point at a time. Surrogates are
 * resolved first, so the byte-writing branches see only whole code points. An unpaired surrogate
 * gives an empty string, which still takes its place in the list.
 */
#include "command_line.h"

namespace command_line {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string utf16ToUtf8(std::u16string_view argument)
{
    argument = argument.substr(0, maxArgumentUnits);
    std::string out;
    out.reserve(argument.size());
    for (std::size_t i = 0; i < argument.size(); ++i) {
        char32_t code = argument[i];
        if (isHighSurrogate(argument[i])) {
            if (i + 1 >= argument.size() || !isLowSurrogate(argument[i + 1]))
                return {};
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written below as F0 9F 98 80.
            code = 0x10000 + ((char32_t(argument[i]) - 0xD800) << 10) + (char32_t(argument[i + 1]) - 0xDC00);
            ++i;
        } else if (isLowSurrogate(argument[i])) {
            return {};
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::vector<std::string> fromUtf16(const std::vector<std::u16string> &commandLine)
{
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program path; an empty command line also ends here, with no
    // arguments.
    for (std::size_t i = 1; i < commandLine.size(); ++i)
        arguments.push_back(utf16ToUtf8(commandLine[i]));
    return arguments;
}

} // namespace command_line
