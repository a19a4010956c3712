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

struct JsonText {
    bool ok = false;
    QByteArray utf8;   // the body as UTF-8 JSON text, when ok
    QString error;     // when !ok
};

// Whether a body of this "Content-Type" is read as UTF-8 (strictly).
bool isUtf8Text(const QByteArray &contentType);

// The body decoded by its charset, as the UTF-8 bytes a JSON parser reads:
// the body itself when it already is that text (valid UTF-8 without a
// byte-order mark, or pure ASCII), else the decoded text encoded again.
JsonText jsonText(const QByteArray &body, const QByteArray &contentType);

struct ParsedJson {
    bool ok = false;
    QJsonValue value;
    QString error;   // decoding or JSON syntax error, when !ok
};

// decodeBody() followed by a JSON parse of the decoded text.
ParsedJson parseJsonBody(const QByteArray &body, const QByteArray &contentType);

// The JSON parse alone, of the UTF-8 text that jsonText() gives. A top-level
// value other than an array or object is read too.
ParsedJson parseJsonText(QByteArray utf8);

} // namespace net
