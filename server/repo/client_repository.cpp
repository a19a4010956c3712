#include "repo/client_repository.h"

#include "storage/sql.h"

ClientRepository::ClientRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

std::optional<ClientRepository::Named> ClientRepository::findNamed(qint64 companyId, const QString &name) const
{
    const QString key = name.trimmed().toLower();
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT id, company_name FROM clients WHERE company_id = ? ORDER BY id"), {companyId});
    while (query.next()) {
        if (query.value(1).toString().trimmed().toLower() == key) {
            Named found{query.value(0).toLongLong(), query.value(1).toString()};
            query.finish();
            return found;
        }
    }
    return std::nullopt;
}

ClientRepository::Terms ClientRepository::terms(qint64 companyId, qint64 clientId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT company_name, payment_terms, balance_due FROM clients WHERE company_id = ? AND id = ?"),
                                 {companyId, clientId});
    Terms terms;
    if (query.next())
        terms = {query.value(0).toString(), query.value(1).toString(), query.value(2).toDouble()};
    return terms;
}

void ClientRepository::addToBalanceDue(qint64 companyId, qint64 clientId, double amount) const
{
    sql::exec(m_db, QStringLiteral("UPDATE clients SET balance_due = balance_due + ? WHERE company_id = ? AND id = ?"),
              {amount, companyId, clientId});
}

void ClientRepository::subtractFromBalanceDue(qint64 companyId, qint64 clientId, double amount) const
{
    sql::exec(m_db, QStringLiteral("UPDATE clients SET balance_due = balance_due - ? WHERE company_id = ? AND id = ?"),
              {amount, companyId, clientId});
}
