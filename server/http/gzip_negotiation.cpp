#include "http/gzip_negotiation.h"

#include "http/header_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace http::gzip {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The q value of one list element ("gzip;q=0.5" → 0.5); 1 without one, 0 when unreadable.
double quality(std::string_view parameters)
{
    double q = 1.0;
    while (!parameters.empty()) {
        const size_t semicolon = parameters.find(';');
        const std::string parameter = lower(trimmedHeaderText(parameters.substr(0, semicolon)));
        parameters = semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        if (parameter.rfind("q=", 0) != 0)
            continue;
        try {
            size_t used = 0;
            q = std::stod(parameter.substr(2), &used);
            if (used != parameter.size() - 2)
                return 0.0;
        } catch (...) {
            return 0.0;
        }
    }
    return q;
}

} // namespace

bool accepted(std::string_view acceptEncoding)
{
    std::optional<double> named;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        const size_t comma = acceptEncoding.find(',');
        const std::string_view element = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const size_t semicolon = element.find(';');
        const std::string coding = lower(trimmedHeaderText(element.substr(0, semicolon)));
        const double q = semicolon == std::string_view::npos ? 1.0 : quality(element.substr(semicolon + 1));
        if (coding == "gzip" || coding == "x-gzip")
            named = std::max(named.value_or(0.0), q);
        else if (coding == "*")
            any = q;
    }
    if (named)
        return *named > 0.0;
    return any && *any > 0.0;
}

} // namespace http::gzip
