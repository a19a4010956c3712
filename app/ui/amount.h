#pragma once
// Amounts as every screen shows them: fixed-point with a given count of decimals,
// rounded to nearest with halves away from zero (on the number as written in
// decimal, so 1.005 gives 1.01 and 2.5 gives 3), no grouping, then a blank and
// the currency code.
//
//   formatAmount(1234.5)            -> "1234.50 OMR"   (global::currencyCode)
//   formatAmount(2.5, 0)            -> "3 OMR"
//   formatAmount(3.5, 2) + "/h"     -> "3.50 OMR/h"
//   formatNumber(1.7, 2)            -> "1.70"          (no currency)

#include <QString>

// The number alone; never "-0.00" (a value that rounds to zero shows unsigned).
QString formatNumber(double value, int decimals = 2);
// The number, a blank and `currency` (the session's currencyCode when omitted).
QString formatAmount(double value, int decimals = 2);
QString formatAmount(double value, int decimals, const QString &currency);
