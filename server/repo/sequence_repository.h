#pragma once

#include <QSqlDatabase>
#include <QString>

// Per-company running numbers for generated references (receipts, vouchers,
// quotations, client codes). Call inside the write transaction that uses the
// number, so that a rolled-back request gives its number back.
class SequenceRepository {
public:
    explicit SequenceRepository(QSqlDatabase db);

    // The next number of the named sequence; a new sequence starts at first.
    qint64 next(qint64 companyId, const QString &name, qint64 first = 1) const;

private:
    QSqlDatabase m_db;
};
