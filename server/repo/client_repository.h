#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// What the money side reads and writes of the company's clients beside their
// records (RecordTable with clientSchema): names, payment terms, and the
// balance due that invoices raise and receipts lower.
class ClientRepository {
public:
    explicit ClientRepository(QSqlDatabase db);

    struct Named {
        qint64 id;
        QString name;
    };
    // The first client (by id) with this name, blanks around and letter case ignored.
    std::optional<Named> findNamed(qint64 companyId, const QString &name) const;

    struct Terms {
        QString name;
        QString paymentTerms;
        double balanceDue = 0;
    };
    // The client's name, payment terms and balance due; empty and 0 when the
    // company has no such client.
    Terms terms(qint64 companyId, qint64 clientId) const;

    void addToBalanceDue(qint64 companyId, qint64 clientId, double amount) const;
    void subtractFromBalanceDue(qint64 companyId, qint64 clientId, double amount) const;

private:
    QSqlDatabase m_db;
};
