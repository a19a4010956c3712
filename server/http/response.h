#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

namespace http {

// One reply as the routes write it; the engine adds the framing headers
// (Content-Length, Connection, Date) and may compress the body.
struct Response {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    // The same body already gzip-compressed, when whoever made the body keeps
    // one (a kept list reply): the engine sends it to clients that accept gzip
    // instead of compressing again.
    QByteArray gzipBody;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // extra headers
    bool close = false; // close the connection after this reply
};

} // namespace http
