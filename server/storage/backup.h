#pragma once

#include <QString>

class Database;

// A consistent copy of a SQLite database, taken while other server processes
// go on serving it: the copy holds every transaction committed before it
// began, and nothing half-written. The copy is written beside its final name
// and renamed into place only once SQLite's integrity and foreign-key checks
// pass on it, so a failed or interrupted backup never leaves a file that looks
// whole. An existing file is never overwritten.
//
// Throws std::invalid_argument for a request it cannot carry out (a PostgreSQL
// database, a target that exists) and StorageError when the database fails.
void writeSqliteBackup(Database &database, const QString &targetPath);
