#include "storage/sql.h"
#include "storage/database.h"
#include "storage/statement_cache.h"
#include "storage/postgres_rows.h"
#include "storage/request_writes.h"
#include "storage/sqlite_rows.h"
#include "storage/storage_error.h"

#include <QSqlError>
#include <QJsonDocument>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>

namespace sql {

namespace {

// The database's error code only: its text can quote the statement and the
// values bound to it (a PostgreSQL error shows the statement around the fault).
StorageError failure(const char *what, const QSqlQuery &query)
{
    const QString code = query.lastError().nativeErrorCode();
    return StorageError(std::string(what) + " (database error code " + (code.isEmpty() ? std::string("unknown") : code.toStdString()) + ")");
}

} // namespace

namespace {

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // A null QString would be bound as SQL NULL; texts are never NULL here.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, value);
    }
}

} // namespace

Query exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    RequestWrites::statementSent(statement);
    if (values.isEmpty()) {
        // Constant text without values (transaction control, schema steps, which
        // PostgreSQL cannot prepare).
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            throw failure("statement failed", query);
        return Query(std::move(query));
    }

    // The connection's kept statement of this text when it has one free;
    // else one prepared now, and kept when there is room.
    const std::shared_ptr<StatementCache> cache = Database::statementCache(db);
    std::shared_ptr<QSqlQuery> prepared = cache ? cache->borrow(statement) : nullptr;
    bool kept = prepared != nullptr;
    if (!prepared) {
        prepared = std::make_shared<QSqlQuery>(db);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(statement))
            throw failure("cannot prepare statement", *prepared);
        kept = cache && cache->keep(statement, prepared);
    }
    // From here the lease gives a kept statement back whatever happens (one
    // that failed is dropped, not lent again).
    Query query(prepared, kept ? cache : nullptr, statement);
    QSqlQuery &run = query;
    bindAll(run, values);
    if (!run.exec())
        throw failure("statement failed", run);
    return query;
}

qint64 insert(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    Query query = exec(db, statement + QStringLiteral(" RETURNING id"), values);
    if (!query.next())
        throw StorageError("insert returned no id");
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return id;
}

double scalarDouble(const QSqlDatabase &db, const QString &statement, const QVariantList &values, double fallback)
{
    Query query = exec(db, statement, values);
    double result = fallback;
    if (query.next() && !query.value(0).isNull())
        result = query.value(0).toDouble();
    query.finish();
    return result;
}

qint64 scalarInt(const QSqlDatabase &db, const QString &statement, const QVariantList &values, qint64 fallback)
{
    Query query = exec(db, statement, values);
    qint64 result = fallback;
    if (query.next() && !query.value(0).isNull())
        result = query.value(0).toLongLong();
    query.finish();
    return result;
}

QJsonValue json(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(round3(value.toDouble()));
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    default:
        return QJsonValue(value.toString());
    }
}

QJsonObject row(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QJsonObject object;
    for (int i = 0; i < record.count(); ++i)
        object.insert(record.fieldName(i), json(query.value(i)));
    return object;
}

QJsonArray rows(QSqlQuery &query)
{
    // The column names once, not per row: large lists spend their time here.
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    QJsonArray result;
    while (query.next()) {
        QJsonObject object;
        for (int i = 0; i < names.size(); ++i)
            object.insert(names.at(i), json(query.value(i)));
        result.append(object);
    }
    query.finish();
    return result;
}

QByteArray rowsText(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    QByteArray text;
    text.reserve(64 * 1024);
    text.append('[');
    bool first = true;
    while (query.next()) {
        QJsonObject object;
        for (int i = 0; i < names.size(); ++i)
            object.insert(names.at(i), json(query.value(i)));
        if (!first)
            text.append(',');
        first = false;
        text.append(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    text.append(']');
    query.finish();
    return text;
}

QByteArray jsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    if (auto text = sqliteJsonRows(db, statement, values))
        return *text;
    if (auto text = postgresJsonRows(db, statement, values))
        return *text;
    Query query = exec(db, statement, values);
    return rowsText(query);
}

double round3(double value)
{
    // Half away from zero, after removing binary noise such as 0.1 + 0.2.
    // Beyond 1e12 a double has no baisa left to round (and scaling could
    // overflow to infinity): such values stay as they are.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return value;
    const double scaled = value * 1000.0;
    const double nudged = std::round(scaled * 1e6) / 1e6;
    return std::round(nudged) / 1000.0;
}

} // namespace sql
