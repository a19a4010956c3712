#pragma once

#include <QByteArray>

#include <optional>

// The gzip content coding of replies: the engine's, and the kept list replies'
// (made once per kept reply). Whether a request takes it is
// http::gzip::accepted's question.
namespace gzip {

// The bytes gzip-compressed (zlib), or nothing when zlib fails.
std::optional<QByteArray> compress(const QByteArray &bytes);

} // namespace gzip
