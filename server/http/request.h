#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

// One request as the routes see it, whatever engine read it off the wire.
struct Request {
    std::string method;  // "GET", "POST", …
    std::string target;  // as sent: path and query, still encoded
    std::string path;    // the target's path, percent-decoded, without the query
    std::string query;   // after '?', still encoded; empty without one
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;
    std::string remoteAddress; // the peer's IP address

    // The first header of that name (case-insensitive), or nothing.
    std::optional<std::string_view> header(std::string_view name) const;
    bool hasHeader(std::string_view name) const { return header(name).has_value(); }
    // The first query parameter of that name, decoded ('+' is a blank, %XX a
    // byte, then UTF-8); empty when absent.
    QString param(const QByteArray &name) const;
    // The media type of the body, lower case, without parameters
    // ("application/json"); empty without a Content-Type header.
    std::string mediaType() const;
    // Whether the client takes a gzip-encoded reply (see http::gzip::accepted).
    bool acceptsGzip() const;
    // The first query parameter or header whose value holds U+0000 (which no
    // text column can store), as "query parameter \"dataid\"" or "header
    // \"x-dataid\""; nothing when there is none.
    std::optional<QString> fieldWithNul() const;
};

// Percent-decodes a path ("%2F" stays a byte like any other).
std::string decodePath(std::string_view encoded);

} // namespace http
