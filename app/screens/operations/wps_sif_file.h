#pragma once
// A month's payroll run as the Central Bank of Oman's Salary Information File
// (SIF v4.1): UTF-8 text, one comma-separated row per worker, no header row,
// the fields by position:
//
//    1 salary year (YYYY)          9 working days
//    2 salary month (1-12)        10 net salary
//    3 ID type: C civil ID,       11 basic salary
//      P passport                 12 extra (overtime) hours
//    4 ID (civil ID or passport)  13 extra income
//    5 employee name (max 70)     14 deductions
//    6 bank code (BIC)            15 social security deductions
//    7 account (IBAN, max 30)     16 notes
//    8 salary frequency: M monthly
//
// Amounts in rials with three decimals (baisa); net = basic + extra income
// - deductions - social security. A worker without an ID, bank code or
// account cannot be paid through the file: left out, and named.

#include "screens/operations/payroll_rows.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <vector>

struct WpsSifFile {
    QByteArray content;        // the file's bytes
    int written = 0;           // workers written
    QStringList missing;       // "Name (badge)" of the workers left out

    // The file for the rows of one month (the month of `period`).
    static WpsSifFile build(const std::vector<PayrollRow> &rows, const QDate &period);
    // The name offered when saving: wps_salary_file_YYYYMM.sif.
    static QString suggestedName(const QDate &period);
};
