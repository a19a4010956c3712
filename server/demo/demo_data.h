#pragma once

#include <QString>

class Database;
class PasswordHasher;

// The demonstration agency "Varnel Demo Agency" (data id cmdemo_): workers of
// every trade and status with visas in every band relative to today, clients,
// deployments, this month's timesheets, invoices, a chart of accounts with
// opening balances, receipts, expenses, a quotation pipeline and three sales
// agents. Added only to an empty database.
namespace DemoData {

inline constexpr const char *dataId = "cmdemo_";
inline constexpr const char *companyName = "Varnel Demo Agency";
inline constexpr const char *ownerEmail = "demo@varnel-crewmark.om";
inline constexpr const char *defaultPassword = "crewmark-demo";

enum class Outcome { Added, AlreadyPresent, DatabaseNotEmpty };

Outcome seed(Database &database, const QString &ownerPassword);

} // namespace DemoData
