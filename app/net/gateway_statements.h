#pragma once
// Every SQL statement the client sends through the gateway, built in one
// place. Typed values enter only as string literals (sqlString), computed
// numbers as decimal text (sqlNumber), the data id only inside a backquoted
// table name (companyTable). A builder gives nothing when the data id is not a
// plain identifier or a number is not finite: such a statement is never sent.

#include <optional>

#include <QString>

struct Client;
struct Labour;

namespace statements {

// SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('E') AND password = 'P'
QString signIn(const QString &email, const QString &password);

// SELECT * FROM `<dataId><table>` ORDER BY id DESC   (table: "clients" or "labours")
std::optional<QString> newestFirst(const QString &dataId, const QString &table);

// SELECT status, COUNT(*) as c FROM `<dataId>labours` GROUP BY status
std::optional<QString> workersByStatus(const QString &dataId);

// SELECT COUNT(*) as c FROM `<dataId>clients`
std::optional<QString> clientCount(const QString &dataId);

// INSERT INTO `<dataId>clients` (company_name, ..., status) VALUES ('...', ...)
std::optional<QString> insertClient(const QString &dataId, const Client &client);

// INSERT INTO `<dataId>labours` (badge_no, ..., notes) VALUES ('...', ...); with
// bank details, the columns bank_code and bank_account follow notes.
std::optional<QString> insertLabour(const QString &dataId, const Labour &labour);

} // namespace statements
