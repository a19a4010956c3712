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

QString numberText(const QJsonValue &value)
{
    const QVariant v = value.toVariant();
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    const double d = value.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e21)
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString text(const QJsonObject &row, const char *key, const QString &fallback)
{
    const QJsonValue v = row.value(QLatin1StringView(key));
    if (v.isNull() || v.isUndefined())
        return fallback;
    return textForm(v);
}

int integer(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return 0;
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

int integer(const QJsonObject &row, const char *key)
{
    return integer(row.value(QLatin1StringView(key)));
}

double real(const QJsonObject &row, const char *key, double fallback)
{
    const QJsonValue v = row.value(QLatin1StringView(key));
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (v.isDouble())
        return v.toDouble();
    const QString t = textForm(v).trimmed();
    if (!isDecimalNumber(t))
        return fallback;
    bool ok = false;
    const double d = t.toDouble(&ok);   // C locale: '.' only, no grouping
    return ok && std::isfinite(d) ? d : fallback;
}

QString name(const QJsonObject &row)
{
    return (text(row, "first_name") + u' ' + text(row, "last_name")).trimmed();
}

} // namespace fields
