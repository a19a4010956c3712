#pragma once

#include <QByteArray>

namespace http {

// The body in gzip form (RFC 1952, as Content-Encoding: gzip sends it), made
// with zlib. Level 1 (fastest) to 9 (smallest); 6 is zlib's usual balance.
QByteArray gzip(const QByteArray &body, int level = 6);

} // namespace http
