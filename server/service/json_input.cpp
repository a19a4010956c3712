#include "service/json_input.h"

#include "service/api_error.h"
#include "service/text_limits.h"
#include "storage/sql.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

JsonInput JsonInput::parse(const std::string &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError(400, QStringLiteral("malformed JSON body: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw ApiError(400, QStringLiteral("the request body must be a JSON object"));
    return JsonInput(document.object());
}

JsonInput::JsonInput(QJsonObject object)
    : m_object(std::move(object))
{
}

bool JsonInput::has(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    return !value.isUndefined() && !value.isNull();
}

QString JsonInput::text(const QString &key, const QString &fallback) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw ApiError(400, QStringLiteral("field \"%1\" must be a text").arg(key));
    const QString text = value.toString();
    requireNoNul(QStringLiteral("field \"%1\"").arg(key), text);
    TextLimits::require(key, text);
    return text;
}

QString JsonInput::requiredText(const QString &key) const
{
    if (!has(key))
        throw ApiError(400, QStringLiteral("field \"%1\" is required").arg(key));
    const QString value = text(key).trimmed();
    if (value.isEmpty())
        throw ApiError(400, QStringLiteral("field \"%1\" must not be empty").arg(key));
    return value;
}

double JsonInput::number(const QString &key, double fallback) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw ApiError(400, QStringLiteral("field \"%1\" must be a number").arg(key));
    return value.toDouble();
}

qint64 JsonInput::integer(const QString &key, qint64 fallback) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    const double number = value.toDouble();
    if (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9e15)
        throw ApiError(400, QStringLiteral("field \"%1\" must be a whole number").arg(key));
    return qint64(number);
}

double JsonInput::amount(const QString &key, double fallback, bool positive) const
{
    return checkedAmount(key, number(key, fallback), positive);
}

double JsonInput::limited(const QString &key, const QString &name, double fallback, double max, bool positive) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isUndefined() && !value.isNull() && (!value.isDouble() || !std::isfinite(value.toDouble())))
        throw ApiError(400, QStringLiteral("%1 must be a number (field \"%2\")").arg(name, key));
    const double rounded = sql::round3(number(key, fallback));
    const bool inRange = (positive ? rounded > 0 : rounded >= 0) && rounded <= max;
    if (!inRange)
        throw ApiError(400, QStringLiteral("%1 must be %2 and at most %3 (field \"%4\")")
                                .arg(name, positive ? QStringLiteral("more than 0") : QStringLiteral("0 or more"))
                                .arg(qint64(max))
                                .arg(key));
    return rounded;
}

qint64 JsonInput::limitedInteger(const QString &key, const QString &name, qint64 fallback, qint64 min, qint64 max) const
{
    const QJsonValue value = m_object.value(key);
    const double number = value.toDouble();
    const bool given = !value.isUndefined() && !value.isNull();
    if (given && (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number))
        throw ApiError(400, QStringLiteral("%1 must be a whole number (field \"%2\")").arg(name, key));
    const double whole = given ? number : double(fallback);
    if (whole < double(min) || whole > double(max))
        throw ApiError(400, QStringLiteral("%1 must be from %2 to %3 (field \"%4\")").arg(name).arg(min).arg(max).arg(key));
    return qint64(whole);
}

double JsonInput::balance(const QString &key, double fallback) const
{
    const double rounded = sql::round3(number(key, fallback));
    if (!std::isfinite(rounded) || std::fabs(rounded) > maxAmount)
        throw ApiError(400, QStringLiteral("field \"%1\" must be a number from -%2 to %2").arg(key).arg(qint64(maxAmount)));
    return rounded;
}

double JsonInput::checkedAmount(const QString &key, double value, bool positive)
{
    const double rounded = sql::round3(value);
    const bool inRange = std::isfinite(rounded) && (positive ? rounded > 0 : rounded >= 0) && rounded <= maxAmount;
    if (!inRange)
        throw ApiError(400, QStringLiteral("field \"%1\" must be a number %2 and at most %3")
                                .arg(key, positive ? QStringLiteral("greater than 0") : QStringLiteral("not below 0"))
                                .arg(qint64(maxAmount)));
    return rounded;
}

void JsonInput::requireNoNul(const QString &field, const QString &text)
{
    if (text.contains(QChar(u'\0')))
        throw ApiError(400, QStringLiteral("%1 must not contain the character U+0000").arg(field));
}
