#include "screens/operations/payroll_rows.h"

#include "models/record_fields.h"

PayrollRow PayrollRow::fromJson(const QJsonObject &row)
{
    using namespace fields;
    PayrollRow p;
    p.badge_no = text(row, "badge_no");
    p.labour_name = text(row, "labour_name");
    p.total_hours = real(row, "total_hours", 0);
    p.basic_wage = real(row, "basic_wage", 0);
    p.ot_amount = real(row, "ot_amount", 0);
    p.allowances = real(row, "allowances", 0);
    p.net_salary = real(row, "net_salary", 0);
    p.payment_method = text(row, "payment_method", QStringLiteral("WPS Bank Transfer"));
    p.status = text(row, "status", QStringLiteral("Disbursed"));
    p.overtime_hours = real(row, "overtime_hours", 0);
    p.days_worked = real(row, "days_worked", 0);
    p.national_id = text(row, "national_id");
    p.passport_no = text(row, "passport_no");
    p.bank_code = text(row, "bank_code");
    p.bank_account = text(row, "bank_account");
    return p;
}

std::vector<PayrollRow> readPayrollRows(const QJsonArray &array)
{
    std::vector<PayrollRow> rows;
    rows.reserve(size_t(array.size()));
    for (const QJsonValue &element : array) {
        if (element.isObject())
            rows.push_back(PayrollRow::fromJson(element.toObject()));
    }
    return rows;
}

double totalNetSalary(const std::vector<PayrollRow> &rows)
{
    double sum = 0;
    for (const PayrollRow &r : rows)
        sum += r.net_salary;
    return sum;
}
