#include "storage/database_url.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

DatabaseUrl DatabaseUrl::parse(const QString &text)
{
    DatabaseUrl url;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        QString path = text.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty())
            throw std::invalid_argument("sqlite: needs a file path, e.g. sqlite:/var/lib/crewmark/data.sqlite");
        url.kind = Kind::Sqlite;
        url.path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        return url;
    }
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl parsed(text, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.host().isEmpty())
            throw std::invalid_argument("malformed PostgreSQL address; expected postgresql://USER@HOST:PORT/DB");
        url.kind = Kind::Postgres;
        url.host = parsed.host();
        url.port = parsed.port(5432);
        url.user = parsed.userName();
        url.password = parsed.password();
        url.name = parsed.path().mid(1);
        if (url.name.isEmpty() || url.name.contains(QLatin1Char('/')))
            throw std::invalid_argument("the PostgreSQL address must name one database, e.g. postgresql://USER@HOST:5432/crewmark");
        return url;
    }
    throw std::invalid_argument("unknown database address; use sqlite:PATH or postgresql://USER@HOST:PORT/DB");
}

QString DatabaseUrl::defaultSqliteUrl()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QStringLiteral("sqlite:") + base + QStringLiteral("/Varnel/crewmark-server/crewmark.sqlite");
}

QString DatabaseUrl::describe() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    QString who = user.isEmpty() ? QString() : user + QLatin1Char('@');
    return QStringLiteral("postgresql://%1%2:%3/%4").arg(who, host).arg(port).arg(name);
}
