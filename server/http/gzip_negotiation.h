#pragma once

#include <string_view>

namespace http {

// Whether a request takes the gzip content coding (made by gzip::compress).
namespace gzip {

// Whether an Accept-Encoding value lets the reply be gzip-compressed: "gzip"
// (or "x-gzip", or "*") listed without q=0, and gzip not refused by name.
bool accepted(std::string_view acceptEncoding);

} // namespace gzip

} // namespace http
