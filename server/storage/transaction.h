#pragma once

#include "storage/database.h"

#include <QSqlDatabase>

// One write transaction: begun on construction (BEGIN IMMEDIATE on SQLite, so
// that writers queue on the busy time-out instead of failing on upgrade), rolled
// back on destruction unless committed. A failed request leaves nothing behind.
//
// A write of a company's data names the company: its data version moves on as
// the first step, inside the transaction, so that it changes exactly when the
// write commits, whichever server made it (a kept reply is served only while
// the version it was made at is still the company's). Taking the company's row
// first also makes the company's writers queue in one order on PostgreSQL,
// each in turn, so that they never wait for each other in a circle.
class Transaction {
public:
    // A write of the company's data.
    Transaction(QSqlDatabase db, Dialect dialect, qint64 companyId);
    // Work that is no existing company's: schema steps, and making a new
    // company (which no reply has seen yet).
    Transaction(QSqlDatabase db, Dialect dialect);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
