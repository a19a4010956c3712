#include "repo/sequence_repository.h"

#include "storage/sql.h"

SequenceRepository::SequenceRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

qint64 SequenceRepository::next(qint64 companyId, const QString &name, qint64 first) const
{
    QSqlQuery bump = sql::exec(m_db, QStringLiteral(
        "UPDATE number_sequences SET next_value = next_value + 1 WHERE company_id = ? AND name = ?"), {companyId, name});
    const int touched = bump.numRowsAffected();
    bump.finish();
    if (touched == 0) {
        sql::exec(m_db, QStringLiteral("INSERT INTO number_sequences (company_id, name, next_value) VALUES (?, ?, ?)"),
                  {companyId, name, first + 1});
        return first;
    }
    return sql::scalarInt(m_db, QStringLiteral("SELECT next_value - 1 FROM number_sequences WHERE company_id = ? AND name = ?"),
                          {companyId, name});
}
