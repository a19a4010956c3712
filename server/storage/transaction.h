#pragma once

#include "storage/database.h"

#include <QSqlDatabase>

// One write transaction: begun on construction (BEGIN IMMEDIATE on SQLite, so
// that writers queue on the busy time-out instead of failing on upgrade), rolled
// back on destruction unless committed. A failed request leaves nothing behind.
class Transaction {
public:
    Transaction(QSqlDatabase db, Dialect dialect);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
