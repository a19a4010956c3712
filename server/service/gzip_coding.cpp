/*
 * Compresses a whole buffer with a single deflate call, into an output sized beforehand by zlib's
 * upper bound and then cut to the length written.
 */
#include "service/gzip_coding.h"

#include <zlib.h>

namespace gzip {

std::optional<QByteArray> compress(const QByteArray &bytes)
{
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper instead of the zlib one.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(bytes.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    // Any other result means an incomplete stream. deflateEnd has already run, so this exit
    // releases zlib's state as well.
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(written);
    return out;
}

} // namespace gzip
