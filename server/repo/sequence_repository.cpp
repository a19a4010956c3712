#include "repo/sequence_repository.h"

#include "storage/sql.h"

SequenceRepository::SequenceRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

qint64 SequenceRepository::next(qint64 companyId, const QString &name, qint64 first) const
{
    // The row is created once; concurrent first uses wait for each other here
    // instead of failing on the key (PostgreSQL) or are serialised (SQLite).
    sql::exec(m_db, QStringLiteral("INSERT INTO number_sequences (company_id, name, next_value) VALUES (?, ?, ?) "
                                   "ON CONFLICT (company_id, name) DO NOTHING"),
              {companyId, name, first});
    sql::exec(m_db, QStringLiteral("UPDATE number_sequences SET next_value = next_value + 1 WHERE company_id = ? AND name = ?"),
              {companyId, name});
    return sql::scalarInt(m_db, QStringLiteral("SELECT next_value - 1 FROM number_sequences WHERE company_id = ? AND name = ?"),
                          {companyId, name});
}
