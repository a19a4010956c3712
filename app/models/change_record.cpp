#include "models/change_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

QString valueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.first(1).toUpper() + text.mid(1);
}

} // namespace

ChangeRecord ChangeRecord::fromJson(const QJsonObject &row)
{
    ChangeRecord c;
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (id.isDouble())
        c.id = id.toInteger();
    c.at = row.value(QStringLiteral("at")).toString();
    c.userName = row.value(QStringLiteral("user_name")).toString().trimmed();
    c.userEmail = row.value(QStringLiteral("user_email")).toString();
    c.action = row.value(QStringLiteral("action")).toString();
    c.recordType = row.value(QStringLiteral("record_type")).toString();
    c.address = row.value(QStringLiteral("address")).toString();
    const QJsonValue recordId = row.value(QStringLiteral("record_id"));
    if (recordId.isDouble())
        c.recordId = recordId.toInteger();
    for (const QJsonValue &entry : row.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = entry.toObject();
        Field field;
        field.name = f.value(QStringLiteral("field")).toString();
        field.hasOld = f.contains(QStringLiteral("old"));
        field.oldValue = valueText(f.value(QStringLiteral("old")));
        field.newValue = valueText(f.value(QStringLiteral("new")));
        c.fields.append(field);
    }
    return c;
}

QString ChangeRecord::who() const
{
    if (!userName.isEmpty())
        return userName;
    return userEmail.isEmpty() ? QStringLiteral("System") : userEmail;
}

QString ChangeRecord::record() const
{
    const QString type = capitalised(recordType);
    return recordId > 0 ? type + QStringLiteral(" #") + QString::number(recordId) : type;
}

QString ChangeRecord::changes() const
{
    if (fields.isEmpty())
        return address.isEmpty() ? QString() : QStringLiteral("from ") + address;
    const auto shown = [](const QString &v) { return v.isEmpty() ? QStringLiteral("\u2014") : v; };
    QStringList parts;
    for (const Field &f : fields) {
        if (f.hasOld)
            parts.append(QStringLiteral("%1: %2 \u2192 %3").arg(f.name, shown(f.oldValue), shown(f.newValue)));
        else if (!f.newValue.isEmpty())
            parts.append(QStringLiteral("%1: %2").arg(f.name, f.newValue));
    }
    return parts.join(QStringLiteral("; "));
}
