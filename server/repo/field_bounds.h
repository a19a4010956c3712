#pragma once
// The largest values that make sense for what users type into the forms, by
// meaning; the forms check the same bounds before they send.

// An hourly rate (cost, billing, agreed, overtime, offered): per hour.
constexpr double kMaxHourlyRate = 1000;
// Workers asked for in one requisition.
constexpr long long kMaxHeadcount = 1000;
// A typed money amount: a credit limit, a receipt, an expense.
constexpr double kMaxTypedAmount = 10'000'000;
