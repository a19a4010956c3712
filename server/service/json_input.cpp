#include "service/json_input.h"

#include "service/api_error.h"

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
    return value.toString();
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
