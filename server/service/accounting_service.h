#pragma once

#include "repo/cash_book_repository.h"
#include "service/json_input.h"
#include "service/list_reply.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

class Database;
class KeptReplies;

// The company's books. Receipts post Dr bank / Cr receivables and settle the
// client's open invoices oldest first; expenses post Dr the category's expense
// account / Cr bank. Each posting is one transaction. The summary is read from
// the ledger balances.
class AccountingService {
public:
    AccountingService(Database &database, KeptReplies &kept);

    QJsonObject summary(const QString &dataId);
    QJsonArray accounts(const QString &dataId);
    ListReply ledger(const QString &dataId, bool gzip);
    ListReply receipts(const QString &dataId, bool gzip);
    ListReply expenses(const QString &dataId, bool gzip);
    QJsonObject postReceipt(const QString &dataId, const JsonInput &body);
    QJsonObject postExpense(const QString &dataId, const JsonInput &body);

    // The posting steps without their own transaction (the demo data uses them
    // inside its one transaction). The receipt's client must exist.
    static QString recordReceipt(const QSqlDatabase &db, qint64 companyId, NewReceipt receipt, const QDate &date);
    static QString recordExpense(const QSqlDatabase &db, qint64 companyId, NewExpense expense, const QDate &date);

private:
    Database &m_database;
    KeptReplies &m_kept;
};
