#include "storage/transaction.h"
#include "storage/request_writes.h"
#include "storage/sql.h"

#include <QSqlQuery>

Transaction::Transaction(QSqlDatabase db, Dialect dialect)
    : m_db(std::move(db))
{
    sql::exec(m_db, dialect == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    RequestWrites::transactionOpened();
}

Transaction::Transaction(QSqlDatabase db, Dialect dialect, qint64 companyId)
    : Transaction(std::move(db), dialect)
{
    sql::exec(m_db, QStringLiteral("UPDATE companies SET data_version = data_version + 1 WHERE id = ?"), {companyId});
}

Transaction::~Transaction()
{
    if (!m_done) {
        QSqlQuery rollback(m_db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        RequestWrites::transactionClosed();
    }
}

void Transaction::commit()
{
    RequestWrites::commitSent();
    sql::exec(m_db, QStringLiteral("COMMIT"));
    m_done = true;
    RequestWrites::transactionClosed();
}
