#include "storage/backup.h"

#include "storage/database.h"
#include "storage/storage_error.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>
#include <unistd.h>

namespace {

// The checks a restored server relies on: the pages are sound and every
// reference between tables points at a row.
void checkCopy(const QString &path)
{
    const QString name = QStringLiteral("crewmark-backup-check-") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = QStringLiteral("the copy cannot be opened");
        } else {
            QSqlQuery integrity(db);
            if (!integrity.exec(QStringLiteral("PRAGMA integrity_check")) || !integrity.next()
                || integrity.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("the copy fails SQLite's integrity check");
            QSqlQuery references(db);
            if (problem.isEmpty() && (!references.exec(QStringLiteral("PRAGMA foreign_key_check")) || references.next()))
                problem = QStringLiteral("the copy fails SQLite's foreign-key check");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw StorageError(problem.toStdString());
}

} // namespace

void writeSqliteBackup(Database &database, const QString &targetPath)
{
    if (database.dialect() != Dialect::Sqlite)
        throw std::invalid_argument("--backup-to copies SQLite databases; back up PostgreSQL with pg_dump");
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink())
        throw std::invalid_argument(("will not overwrite " + targetPath + ": choose a new file name").toStdString());
    if (!target.absoluteDir().exists())
        throw std::invalid_argument(("the folder of " + targetPath + " does not exist").toStdString());
    if (!QFileInfo::exists(database.url().path))
        throw std::invalid_argument(("there is no database at " + database.url().path).toStdString());

    // VACUUM INTO reads inside one transaction, so the copy is a snapshot of
    // the last commit; writers in other processes carry on meanwhile.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlQuery copy(database.connection());
    copy.prepare(QStringLiteral("VACUUM INTO ?"));
    copy.addBindValue(partial);
    if (!copy.exec()) {
        const QString code = copy.lastError().nativeErrorCode();
        QFile::remove(partial);
        throw StorageError(("the database could not be copied (SQLite error " + code + ")").toStdString());
    }
    try {
        checkCopy(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename() would replace a file that appeared meanwhile; link() refuses.
    if (::link(QFile::encodeName(partial).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(partial);
        throw std::invalid_argument(("cannot create " + targetPath + " (it exists now, or the folder refuses)").toStdString());
    }
    QFile::remove(partial);
}
