#include "record_fields.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace fields {

namespace {

// Digits in `s` from `pos` in the given base; false when empty or not all digits.
bool parseDigits(QStringView s, int base, qint64 &out)
{
    if (s.isEmpty())
        return false;
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::max();
    for (QChar c : s) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return false;
        if (value > (limit - digit) / base)
            return false;   // out of range: does not parse
        value = value * base + digit;
    }
    out = value;
    return true;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A decimal floating-point literal: [sign] digits [. digits] [e [sign] digits],
// with at least one digit before or after the point.
bool isDecimalNumber(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(s[i])) { ++i; ++digits; }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(s[i])) { ++i; ++expDigits; }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

QString numberText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e21)
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

FieldValue valueAt(const QJsonObject &row, const char *key)
{
    return FieldValue::of(row.value(QLatin1StringView(key)));
}

} // namespace

QString textForm(const FieldValue &value)
{
    switch (value.kind) {
    case FieldValue::Kind::Text:
        return value.text;
    case FieldValue::Kind::Integer:
        return QString::number(value.integer);
    case FieldValue::Kind::Double:
        return numberText(value.number);
    case FieldValue::Kind::Bool:
        return value.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case FieldValue::Kind::Container:
        return QString::fromUtf8(value.container.isArray()
                                     ? QJsonDocument(value.container.toArray()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(value.container.toObject()).toJson(QJsonDocument::Compact));
    case FieldValue::Kind::Null:
    case FieldValue::Kind::Missing:
        break;
    }
    return QStringLiteral("null");
}

QString textForm(const QJsonValue &value)
{
    return textForm(FieldValue::of(value));
}

QString text(const FieldValue &value, const QString &fallback)
{
    if (value.isMissingOrNull())
        return fallback;
    return textForm(value);
}

QString text(FieldValue &&value, const QString &fallback)
{
    if (value.kind == FieldValue::Kind::Text)
        return std::move(value.text);
    return text(std::as_const(value), fallback);
}

QString text(const QJsonObject &row, const char *key, const QString &fallback)
{
    return text(valueAt(row, key), fallback);
}

// Differs from global::intParse on purpose: a record field is read from a
// FieldValue, where a whole JSON number (12.0, 1e2) is already an integer, so
// that both JSON parsers give a record the same id whichever spelling the
// server used. intParse reads the session's few integers from a QVariant,
// where a double gives 0.
int integer(const FieldValue &value)
{
    if (value.isMissingOrNull())
        return 0;
    if (value.kind == FieldValue::Kind::Integer) {
        // Its text form is plain decimal digits: it parses exactly when it fits.
        const bool fits = value.integer >= std::numeric_limits<int>::min()
                          && value.integer <= std::numeric_limits<int>::max();
        return fits ? int(value.integer) : 0;
    }
    const QString t = textForm(value).trimmed();
    QStringView s(t);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    qint64 magnitude = 0;
    if (!parseDigits(s, base, magnitude))
        return 0;
    const qint64 result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return 0;
    return int(result);
}

int integer(const QJsonValue &value)
{
    return integer(FieldValue::of(value));
}

int integer(const QJsonObject &row, const char *key)
{
    return integer(valueAt(row, key));
}

double real(const FieldValue &value, double fallback)
{
    if (value.isMissingOrNull())
        return fallback;
    if (value.kind == FieldValue::Kind::Integer)
        return double(value.integer);
    if (value.kind == FieldValue::Kind::Double)
        return value.number;
    const QString t = textForm(value).trimmed();
    if (!isDecimalNumber(t))
        return fallback;
    bool ok = false;
    const double d = t.toDouble(&ok);   // C locale: '.' only, no grouping
    return ok && std::isfinite(d) ? d : fallback;
}

double real(const QJsonObject &row, const char *key, double fallback)
{
    return real(valueAt(row, key), fallback);
}

QString name(const FieldValue &firstName, const FieldValue &lastName)
{
    return (text(firstName) + u' ' + text(lastName)).trimmed();
}

QString name(const QJsonObject &row)
{
    return name(valueAt(row, "first_name"), valueAt(row, "last_name"));
}

} // namespace fields
