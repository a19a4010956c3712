#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

// Runs a statement on a SQLite connection through SQLite's own interface and
// writes its rows as JSON array text (see sql::jsonRows) from the values as
// SQLite holds them, with no QVariant per cell. Nothing when the connection is
// not one of SQLite; a failure throws StorageError.
std::optional<QByteArray> sqliteJsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
