#pragma once

#include <QString>

// Where the server keeps its data: "sqlite:PATH" or
// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB". The password never appears in
// describe(), which is what the logs show.
struct DatabaseUrl {
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString path;      // SQLite file
    QString host;      // PostgreSQL
    int port = 5432;
    QString user;
    QString password;
    QString name;

    // Throws std::invalid_argument with a readable message.
    static DatabaseUrl parse(const QString &text);
    static QString defaultSqliteUrl();

    QString describe() const;
};
