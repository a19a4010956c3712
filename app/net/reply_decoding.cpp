/*
 * Turns a reply body into text or a JSON value, with charsetOf() choosing the decoding from the
 * Content-Type header. decodeBody() gives a QString, while jsonText() gives UTF-8 bytes and hands
 * the body itself on where its bytes already fit. parseJsonBody() chains jsonText() and
 * parseJsonText(). In each result ok is set last, so an early return leaves it false beside the
 * error text.
 */
#include "reply_decoding.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <simdjson.h>

namespace net {

namespace {

// Ascii stays apart from Latin1 because it can fail: it refuses bytes above 127, whereas Latin-1
// has a character for every byte.
enum class Charset { Utf8, Ascii, Latin1 };

// IANA registered names and aliases, compared case-insensitively.
std::optional<Charset> charsetByName(QByteArrayView name)
{
    static const char *const utf8[] = {"utf-8", "csutf8"};
    static const char *const ascii[] = {"us-ascii", "ansi_x3.4-1968", "iso-ir-6", "ansi_x3.4-1986",
                                        "iso_646.irv:1991", "iso646-us", "us", "ibm367", "cp367",
                                        "csascii"};
    static const char *const latin1[] = {"iso-8859-1", "iso_8859-1:1987", "iso-ir-100",
                                         "iso_8859-1", "latin1", "l1", "ibm819", "cp819",
                                         "csisolatin1"};
    // Lowered once, since the tables hold lower-case names. The match is exact otherwise: "UTF-8"
    // is found, but "utf8" without the hyphen is not, and charsetOf() then reads the body as
    // Latin-1.
    const QByteArray lower = name.toByteArray().toLower();
    for (const char *n : utf8)
        if (lower == n)
            return Charset::Utf8;
    for (const char *n : ascii)
        if (lower == n)
            return Charset::Ascii;
    for (const char *n : latin1)
        if (lower == n)
            return Charset::Latin1;
    return std::nullopt;
}

// The charset a Content-Type header selects.
Charset charsetOf(const QByteArray &contentType)
{
    // For example, application/json; charset="UTF-8" splits in two; the second part loses its
    // blanks, then its quotes, and selects Utf8. An empty header gives an empty media type and
    // ends as Latin-1.
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    bool hasCharset = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        // Set before the name is looked up: application/json with an unknown charset must fall to
        // Latin-1, not to the UTF-8 default below.
        hasCharset = true;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        if (const auto known = charsetByName(value))
            return *known;
        break;   // an unrecognised charset is read as Latin-1
    }
    if (!hasCharset && mediaType == "application/json")
        return Charset::Utf8;
    return Charset::Latin1;
}

} // namespace

DecodedText decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    DecodedText out;
    switch (charsetOf(contentType)) {
    case Charset::Utf8: {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts only when its result is assigned to the string, so hasError() has to
        // be asked after this line. Being stateless, the decoder also counts a sequence cut off at
        // the end as an error.
        out.text = decoder.decode(body);
        if (decoder.hasError()) {
            // Drops the partly decoded text with its replacement characters, so a failed result
            // carries none.
            out.text.clear();
            out.error = QStringLiteral("malformed UTF-8 in the reply body");
            return out;
        }
        break;
    }
    case Charset::Ascii:
        for (char c : body) {
            if (static_cast<unsigned char>(c) > 127) {
                out.error = QStringLiteral("a byte above 127 in a US-ASCII reply body");
                return out;
            }
        }
        out.text = QString::fromLatin1(body);
        break;
    case Charset::Latin1:
        out.text = QString::fromLatin1(body);
        break;
    }
    out.ok = true;
    return out;
}

bool isUtf8Text(const QByteArray &contentType)
{
    return charsetOf(contentType) == Charset::Utf8;
}

JsonText jsonText(const QByteArray &body, const QByteArray &contentType)
{
    JsonText out;
    switch (charsetOf(contentType)) {
    case Charset::Utf8:
        // Checks the bytes in place, without building a QString only to encode it again.
        if (!simdjson::validate_utf8(body.constData(), size_t(body.size()))) {
            out.error = QStringLiteral("malformed UTF-8 in the reply body");
            return out;
        }
        // The decoder drops one leading byte-order mark.
        out.utf8 = body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body;
        break;
    case Charset::Ascii:
    case Charset::Latin1: {
        // Run for its check of US-ASCII bytes as well as for the text, which is needed only when
        // the body holds a byte above 127.
        const DecodedText decoded = decodeBody(body, contentType);
        if (!decoded.ok) {
            out.error = decoded.error;
            return out;
        }
        // Bytes below 128 are the same in Latin-1 and UTF-8, so such a body is shared. Otherwise
        // it is encoded again: the Latin-1 byte E9 becomes C3 A9.
        const bool ascii = std::all_of(body.cbegin(), body.cend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 128; });
        out.utf8 = ascii ? body : decoded.text.toUtf8();
        break;
    }
    }
    out.ok = true;
    return out;
}

ParsedJson parseJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    JsonText text = jsonText(body, contentType);
    if (!text.ok) {
        ParsedJson out;
        out.error = text.error;
        return out;
    }
    return parseJsonText(std::move(text.utf8));
}

ParsedJson parseJsonText(QByteArray utf8)
{
    ParsedJson out;
    // QJsonDocument holds only arrays and objects; any other top-level value
    // (a number, a string, true) is read as the single element of an array.
    qsizetype i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\n' || utf8[i] == '\r'))
        ++i;
    const bool container = i < utf8.size() && (utf8[i] == '[' || utf8[i] == '{');
    // The text 42 becomes [42] and is unwrapped again below. An empty body becomes [], which
    // parses without error.
    if (!container)
        utf8 = '[' + utf8 + ']';

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.error = QStringLiteral("invalid JSON: ") + parseError.errorString();
        return out;
    }
    if (container) {
        out.value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    } else {
        const QJsonArray wrapper = doc.array();
        // Wrapping can make valid JSON of text that was not: 1,2 parses as [1,2] with two
        // elements, and an empty body as none. Both are refused here.
        if (wrapper.size() != 1) {
            out.error = QStringLiteral("invalid JSON: not a single value");
            return out;
        }
        out.value = wrapper.first();
    }
    out.ok = true;
    return out;
}

} // namespace net
