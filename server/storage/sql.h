#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "storage/query.h"

// Prepared statements with bound values only; every failure throws StorageError.
namespace sql {

// Runs a statement; with values, as a prepared statement with them bound
// (kept by the connection and run again without a new prepare, see
// StatementCache). The result set is read through the Query.
Query exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
// Runs an INSERT with " RETURNING id" appended and gives back the new id.
qint64 insert(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
// First column of the first row, or the fallback when there is no row or it is null.
double scalarDouble(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {}, double fallback = 0);
qint64 scalarInt(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {}, qint64 fallback = 0);
// Every remaining row of the query as JSON objects keyed by column name.
QJsonArray rows(QSqlQuery &query);
QJsonObject row(const QSqlQuery &query);
// The same rows as JSON array text, written row by row: a list of 100,000
// workers never exists as one JSON tree in memory.
QByteArray rowsText(QSqlQuery &query);
// Runs a select and gives its rows as JSON array text, the same text as
// rowsText, but read with the database's own types and written straight from
// them (no QVariant per cell): the way to read large lists.
QByteArray jsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
QJsonValue json(const QVariant &value);
// Money and hours are kept to three decimals (the baisa of the rial).
double round3(double value);

} // namespace sql
