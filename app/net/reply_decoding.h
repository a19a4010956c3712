#pragma once
// Text decoding of reply bodies by the "Content-Type" charset, shared by every
// reply the client reads as text (REST and gateway):
//   charset UTF-8 (and its registered aliases)      -> UTF-8, malformed bytes are an error
//   charset US-ASCII (and its registered aliases)   -> ASCII, bytes above 127 are an error
//   charset ISO-8859-1 (and its registered aliases) -> Latin-1
//   "application/json" without a charset            -> UTF-8 (strict)
//   anything else, no header, unknown charset       -> Latin-1
// Safe to call from any thread.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace net {

struct DecodedText {
    bool ok = false;
    QString text;
    QString error;   // when !ok
};

DecodedText decodeBody(const QByteArray &body, const QByteArray &contentType);

struct ParsedJson {
    bool ok = false;
    QJsonValue value;
    QString error;   // decoding or JSON syntax error, when !ok
};

// decodeBody() followed by a JSON parse of the decoded text.
ParsedJson parseJsonBody(const QByteArray &body, const QByteArray &contentType);

} // namespace net
