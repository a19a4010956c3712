#pragma once
// The rows of a payroll run as the back end delivers them, and the total of
// their net salaries. Reading is tolerant: an element that is not an object is
// left out, and a member that is missing, null or of another kind takes the
// value a missing one has (a number sent as text is read as that number, a
// badge sent as a number shows its digits), so one odd row never hides the rest.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

struct PayrollRow {
    QString badge_no;
    QString labour_name;
    double total_hours = 0;
    double basic_wage = 0;
    double ot_amount = 0;
    double allowances = 0;
    double net_salary = 0;
    QString payment_method = QStringLiteral("WPS Bank Transfer");
    QString status = QStringLiteral("Disbursed");
    // For the WPS Salary Information File (not shown in the table).
    double overtime_hours = 0;
    double days_worked = 0;
    QString national_id;   // civil ID
    QString passport_no;
    QString bank_code;     // BIC
    QString bank_account;  // IBAN

    static PayrollRow fromJson(const QJsonObject &row);

    bool operator==(const PayrollRow &) const = default;
};

// The objects of `array` as rows, in order; other elements are skipped.
std::vector<PayrollRow> readPayrollRows(const QJsonArray &array);

// Sum of net_salary over every row, whatever its status.
double totalNetSalary(const std::vector<PayrollRow> &rows);
