#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

// Runs a statement on a PostgreSQL connection through libpq and writes its
// rows as JSON array text (see sql::jsonRows) straight from the text libpq
// gives, with no QVariant per cell. Nothing when the connection is not one of
// PostgreSQL or a column has a type this writer does not know (the caller then
// takes the generic way); a failure throws StorageError.
std::optional<QByteArray> postgresJsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
