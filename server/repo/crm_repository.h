#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

struct NewQuotation {
    QString quoteNo;
    QString clientName;
    QString contactPerson;
    QString mobile;
    QString tradeRequested;
    qint64 headcount = 10;
    double offeredHourlyRate = 3.5;
    double estimatedContractValue = 0;
    QString salespersonName;
    QString stage = QStringLiteral("Quotation Sent");
};

struct NewSalesAgent {
    QString name;
    QString email;
    QString mobile;
    double commissionRate = 2;
    double monthlyTarget = 20000;
    QString status = QStringLiteral("Active");
};

// The sales pipeline: quotations and the sales agents.
class CrmRepository {
public:
    explicit CrmRepository(QSqlDatabase db);

    QByteArray quotations(qint64 companyId) const; // JSON array text
    qint64 addQuotation(qint64 companyId, const NewQuotation &quotation) const;
    // Each agent with the value of the quotations signed through them
    // (stage "Contract Signed", matched by the agent's name).
    QJsonArray agents(qint64 companyId) const;
    qint64 addAgent(qint64 companyId, const NewSalesAgent &agent) const;

private:
    QSqlDatabase m_db;
};
