#include "http/gzip.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace http {

QByteArray gzip(const QByteArray &body, int level)
{
    if (body.size() > qsizetype(std::numeric_limits<uInt>::max()))
        throw std::runtime_error("body too large for gzip compression");
    z_stream stream{};
    // 15 window bits, +16 for the gzip header and trailer; memory level 8.
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start gzip compression");
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(body.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        deflateEnd(&stream);
        throw std::runtime_error("gzip compression failed");
    }
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace http
