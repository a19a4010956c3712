#include "repo/change_log.h"

#include "repo/change_actor.h"
#include "storage/sql.h"

#include <QDateTime>
#include <QJsonDocument>

#include <limits>

ChangeLog::ChangeLog(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool ChangeLog::isSecret(const QString &field)
{
    const QString key = field.toLower();
    return key.contains(QLatin1String("password")) || key.contains(QLatin1String("hash"))
        || key.contains(QLatin1String("token")) || key.contains(QLatin1String("secret"));
}

QJsonArray ChangeLog::differences(const QJsonObject &before, const QJsonObject &after)
{
    QJsonArray fields;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (isSecret(it.key()))
            continue;
        const QJsonValue old = before.value(it.key());
        if (old == it.value())
            continue;
        // 3 and 3.0 are one value, whatever type the column reads back as.
        if (old.isDouble() && it.value().isDouble() && old.toDouble() == it.value().toDouble())
            continue;
        fields.append(QJsonObject{{QStringLiteral("field"), it.key()}, {QStringLiteral("old"), old}, {QStringLiteral("new"), it.value()}});
    }
    return fields;
}

QJsonArray ChangeLog::created(const QJsonObject &values)
{
    QJsonArray fields;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!isSecret(it.key()))
            fields.append(QJsonObject{{QStringLiteral("field"), it.key()}, {QStringLiteral("new"), it.value()}});
    }
    return fields;
}

void ChangeLog::add(qint64 companyId, const QString &action, const QString &recordType, qint64 recordId,
                    const QJsonArray &fields, const QString &address, qint64 userId) const
{
    const qint64 who = userId >= 0 ? userId : ChangeActor::current();
    sql::exec(m_db, QStringLiteral("INSERT INTO changes (company_id, at, user_id, action, record_type, record_id, fields, address) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {companyId, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
               who > 0 ? QVariant(who) : QVariant(QMetaType(QMetaType::LongLong)), action, recordType,
               recordId > 0 ? QVariant(recordId) : QVariant(QMetaType(QMetaType::LongLong)),
               QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)), address});
}

QJsonArray ChangeLog::page(qint64 companyId, qint64 before, int limit) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT ch.id, ch.at, ch.user_id, COALESCE(u.firstname, ''), COALESCE(u.lastname, ''), COALESCE(u.emailid, ''), "
        "ch.action, ch.record_type, ch.record_id, ch.fields, ch.address "
        "FROM changes ch LEFT JOIN users u ON u.id = ch.user_id "
        "WHERE ch.company_id = ? AND ch.id < ? ORDER BY ch.id DESC LIMIT ?"),
        {companyId, before > 0 ? before : std::numeric_limits<qint64>::max(), limit});
    QJsonArray rows;
    while (query.next()) {
        const QString name = (query.value(3).toString() + QLatin1Char(' ') + query.value(4).toString()).trimmed();
        rows.append(QJsonObject{
            {QStringLiteral("id"), query.value(0).toLongLong()},
            {QStringLiteral("at"), query.value(1).toString()},
            {QStringLiteral("user_id"), query.value(2).isNull() ? QJsonValue() : QJsonValue(query.value(2).toLongLong())},
            {QStringLiteral("user_name"), name},
            {QStringLiteral("user_email"), query.value(5).toString()},
            {QStringLiteral("action"), query.value(6).toString()},
            {QStringLiteral("record_type"), query.value(7).toString()},
            {QStringLiteral("record_id"), query.value(8).isNull() ? QJsonValue() : QJsonValue(query.value(8).toLongLong())},
            {QStringLiteral("fields"), QJsonDocument::fromJson(query.value(9).toString().toUtf8()).array()},
            {QStringLiteral("address"), query.value(10).toString()},
        });
    }
    query.finish();
    return rows;
}
