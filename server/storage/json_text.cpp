#include "storage/json_text.h"

#include "storage/sql.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace json_text {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// Escapes one ASCII character if JSON asks for it; false when it goes as it is.
inline bool appendEscaped(QByteArray &out, unsigned char c)
{
    if (c >= 0x20 && c != '"' && c != '\\')
        return false;
    switch (c) {
    case '"': out.append("\\\"", 2); break;
    case '\\': out.append("\\\\", 2); break;
    case '\b': out.append("\\b", 2); break;
    case '\f': out.append("\\f", 2); break;
    case '\n': out.append("\\n", 2); break;
    case '\r': out.append("\\r", 2); break;
    case '\t': out.append("\\t", 2); break;
    default: {
        const char escape[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xf]};
        out.append(escape, 6);
    }
    }
    return true;
}

inline bool continuation(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The length of the UTF-8 sequence at p (at most end), or 0 when it is not
// one that both this writer and QString::fromUtf8 read as one plain character.
// The rare characters Qt might treat otherwise (the non-characters U+FDD0 to
// U+FDEF and U+xFFFE/U+xFFFF) go the slow way through QString.
inline int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    if (c >= 0xc2 && c <= 0xdf)
        return end - p >= 2 && continuation(p[1]) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        if ((c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] > 0x9f))
            return 0; // overlong, surrogate
        if (c == 0xef && (p[1] == 0xb7 || p[1] == 0xbf))
            return 0;
        return 3;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        if ((c == 0xf0 && p[1] < 0x90) || (c == 0xf4 && p[1] > 0x8f))
            return 0; // overlong, beyond U+10FFFF
        if ((p[2] & 0x0f) == 0x0f && p[3] >= 0xbe)
            return 0;
        return 4;
    }
    return 0;
}

void appendInteger64(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

} // namespace

void appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (!appendEscaped(out, static_cast<unsigned char>(u)))
                out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xc0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3f)));
        } else if (!QChar::isSurrogate(u)) {
            out.append(char(0xe0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3f)));
            out.append(char(0x80 | (u & 0x3f)));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            const char32_t ucs = QChar::surrogateToUcs4(u, *src++);
            out.append(char(0xf0 | (ucs >> 18)));
            out.append(char(0x80 | ((ucs >> 12) & 0x3f)));
            out.append(char(0x80 | ((ucs >> 6) & 0x3f)));
            out.append(char(0x80 | (ucs & 0x3f)));
        } else {
            // A lone surrogate has no UTF-8 form: JSON's own escape.
            const char escape[6] = {'\\', 'u', hexDigits[(u >> 12) & 0xf], hexDigits[(u >> 8) & 0xf],
                                    hexDigits[(u >> 4) & 0xf], hexDigits[u & 0xf]};
            out.append(escape, 6);
        }
    }
    out.append('"');
}

void appendString(QByteArray &out, const char *utf8, std::size_t size)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    const auto *const end = begin + size;
    const qsizetype start = out.size();
    out.append('"');
    const unsigned char *plain = begin; // start of the run not yet copied
    for (const unsigned char *p = begin; p != end;) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') {
                out.append(reinterpret_cast<const char *>(plain), p - plain);
                appendEscaped(out, c);
                plain = ++p;
            } else {
                ++p;
            }
            continue;
        }
        const int length = sequenceLength(p, end);
        if (length == 0) {
            // Not plain UTF-8: read it as Qt does and write that.
            out.truncate(start);
            appendString(out, QString::fromUtf8(utf8, qsizetype(size)));
            return;
        }
        p += length;
    }
    out.append(reinterpret_cast<const char *>(plain), end - plain);
    out.append('"');
}

void appendInteger(QByteArray &out, qint64 value)
{
    appendInteger64(out, value);
}

void appendDouble(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out.append("null", 4);
        return;
    }
    // Whole numbers up to 2^53 are written as integers (and -0 as 0).
    constexpr double exactIntegers = 9007199254740992.0;
    if (std::fabs(value) <= exactIntegers && value == std::trunc(value)) {
        appendInteger64(out, qint64(value));
        return;
    }
    // Amounts of at most three decimals: their shortest form is the decimal
    // one (fewer than 16 significant digits, so no shorter text reads back to
    // the same double).
    if (std::fabs(value) < 1e12) {
        const qint64 thousandths = std::llround(value * 1000.0);
        if (double(thousandths) / 1000.0 == value) {
            const quint64 magnitude = quint64(thousandths < 0 ? -thousandths : thousandths);
            if (thousandths < 0)
                out.append('-');
            appendInteger64(out, qint64(magnitude / 1000));
            char fraction[4] = {'.', char('0' + magnitude / 100 % 10), char('0' + magnitude / 10 % 10), char('0' + magnitude % 10)};
            int length = 4;
            while (fraction[length - 1] == '0')
                --length;
            out.append(fraction, length);
            return;
        }
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void appendAmount(QByteArray &out, double value)
{
    appendDouble(out, sql::round3(value));
}

} // namespace json_text
