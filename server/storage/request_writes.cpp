#include "storage/request_writes.h"

namespace RequestWrites {

namespace {

thread_local int t_openTransactions = 0;
thread_local bool t_inDoubt = false;

// Statements that never write: reads and the transaction's own control.
bool cannotWrite(const QString &statement)
{
    const QString text = statement.trimmed();
    for (const char *start : {"SELECT", "BEGIN", "ROLLBACK"})
        if (text.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

void begin()
{
    t_inDoubt = false;
}

void statementSent(const QString &statement)
{
    if (t_openTransactions == 0 && !cannotWrite(statement))
        t_inDoubt = true;
}

void transactionOpened()
{
    ++t_openTransactions;
}

void transactionClosed()
{
    if (t_openTransactions > 0)
        --t_openTransactions;
}

void commitSent()
{
    t_inDoubt = true;
}

bool inDoubt()
{
    return t_inDoubt;
}

bool insideTransaction()
{
    return t_openTransactions > 0;
}

} // namespace RequestWrites
