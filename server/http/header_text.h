#pragma once

#include <string_view>

namespace http {

// A header value or list element without the blanks and tabs around it
// (optional white space in HTTP's grammar).
inline std::string_view trimmedHeaderText(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace http
