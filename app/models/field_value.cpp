#include "field_value.h"

#include <cmath>

#include <QVariant>

FieldValue FieldValue::of(const QJsonValue &value)
{
    FieldValue out;
    switch (value.type()) {
    case QJsonValue::Null:
        out.kind = Kind::Null;
        break;
    case QJsonValue::Bool:
        out.kind = Kind::Bool;
        out.boolean = value.toBool();
        break;
    case QJsonValue::Double:
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return ofInteger(value.toInteger());
        out.kind = Kind::Double;
        out.number = value.toDouble();
        break;
    case QJsonValue::String:
        return ofText(value.toString());
    case QJsonValue::Array:
    case QJsonValue::Object:
        out.kind = Kind::Container;
        out.container = value;
        break;
    case QJsonValue::Undefined:
        break;
    }
    return out;
}

FieldValue FieldValue::ofNumber(double value)
{
    // [-2^63, 2^63): both bounds are exact doubles.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && value == std::trunc(value))
        return ofInteger(qint64(value));
    FieldValue out;
    out.kind = Kind::Double;
    out.number = value;
    return out;
}

FieldValue FieldValue::ofInteger(qint64 value)
{
    FieldValue out;
    out.kind = Kind::Integer;
    out.integer = value;
    return out;
}

FieldValue FieldValue::ofText(QString text)
{
    FieldValue out;
    out.kind = Kind::Text;
    out.text = std::move(text);
    return out;
}
