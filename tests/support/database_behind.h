#pragma once

// Runs one statement on a test server's database behind the server's back:
// a value stored by an earlier version of the server (which did not check
// it), a fault to provoke, a row changed by hand. On PostgreSQL through psql,
// on SQLite through Qt's driver. Nothing moves the company's data version, so
// a list the server keeps may still be served until something else moves it.
//
// Needs Qt6::Sql besides what server_process.h needs.

#include "server_process.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace crewmark_test {

inline bool execOnDatabase(const ServerProcess &server, const QString &statement, QString *error = nullptr)
{
    QString failure;
    bool ok = false;
    if (ServerProcess::usesPostgres()) {
        QProcess psql;
        psql.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", server.databaseUrl(), "-c", statement});
        ok = psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
        failure = QString::fromLocal8Bit(psql.readAllStandardError());
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind-the-back");
            db.setDatabaseName(server.databaseFile());
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(statement);
                failure = query.lastError().text();
            } else {
                failure = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("behind-the-back");
    }
    if (error)
        *error = failure;
    return ok;
}

} // namespace crewmark_test

using crewmark_test::execOnDatabase;
