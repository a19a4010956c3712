#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

namespace engine {

// The gzip content coding of replies.
namespace gzip {

// Whether an Accept-Encoding value lets the reply be gzip-compressed: "gzip"
// (or "x-gzip", or "*") listed without q=0, and gzip not refused by name.
bool accepted(std::string_view acceptEncoding);
// The bytes gzip-compressed (zlib), or nothing when zlib fails.
std::optional<QByteArray> compress(const QByteArray &bytes);

} // namespace gzip

} // namespace engine
