#pragma once

#include <QByteArray>

// A list reply as it goes out: the JSON array text and, when the request takes
// gzip and the reply was kept, the same text gzip-compressed (else empty).
struct ListReply {
    QByteArray json;
    QByteArray gzip;
};
