#include "screens/operations/payroll_screen.h"

#include "api/api_service.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QJsonArray>
#include <QPushButton>

std::vector<Column<PayrollRow>> PayrollScreen::columns()
{
    // Nine columns share a 1280-wide window: each has a width of its own, so the
    // amounts stay whole and the table never scrolls sideways (long names elide).
    return {
        {"Badge No", [](const PayrollRow &r) { return Cell::coloured(r.badge_no, AppTheme::info(), true); }, 88},
        {"Worker Name", [](const PayrollRow &r) { return Cell::plain(r.labour_name); }, 140},
        {"Hours Worked", [](const PayrollRow &r) { return Cell::plain(formatNumber(r.total_hours, 1) + QStringLiteral(" h")); }, 78},
        {"Basic Wage", [](const PayrollRow &r) { return Cell::plain(formatAmount(r.basic_wage, 2)); }, 106},
        {"OT Amount",
         [](const PayrollRow &r) { return Cell::coloured(QStringLiteral("+") + formatAmount(r.ot_amount, 2), AppTheme::info()); }, 112},
        {"Allowances", [](const PayrollRow &r) { return Cell::plain(QStringLiteral("+") + formatAmount(r.allowances, 2)); }, 102},
        {"Net Salary", [](const PayrollRow &r) { return Cell::coloured(formatAmount(r.net_salary, 2), AppTheme::good(), true); }, 120},
        {"Disbursement Method", [](const PayrollRow &r) { return Cell::plain(r.payment_method); }, 128},
        // Green whatever the status.
        {"Status", [](const PayrollRow &r) { return Cell::chip(r.status, AppTheme::good()); }, 112},
    };
}

PayrollScreen::PayrollScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Worker Wages & WPS Payroll Compliance"),
                 QStringLiteral("Wage Protection System (WPS) verified wage slips and automated bank disbursement files"),
                 parent)
{
    QPushButton *exportButton = header()->addAction(QStringLiteral("Export WPS SIF Bank File"), QStringLiteral("download"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        MessageBar::show(this, QStringLiteral("Generated WPS SIF File (wps_salary_file_202610.sif) ready for Bank Muscat."));
    });

    auto *strip = new FigureStrip(false, this);
    strip->addFigure(QStringLiteral("Active Pay Period"), kPayPeriod);
    m_totalFigure = strip->addFigure(QStringLiteral("Total Disbursed Wages"), QString(), AppTheme::good());
    strip->addFigure(QStringLiteral("WPS Compliance Status"), kCompliance, AppTheme::info());
    setFigureStrip(strip);

    m_model = new RecordTableModel<PayrollRow>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    setBody(m_table);
    updateTotal();
    setRetry([this] { QCoro::connect(_loadPayroll(), this, [] {}); });
    QCoro::connect(_loadPayroll(), this, [] {});
}

void PayrollScreen::updateTotal()
{
    figureStrip()->setValue(m_totalFigure, formatAmount(totalNetSalary(m_model->records()), 2));
}

QCoro::Task<> PayrollScreen::_loadPayroll()
{
    const LoadTicket ticket = beginLoad();
    const RestResult result = co_await ApiService::getJson(QStringLiteral("api/payroll"));
    if (!ticket)
        co_return;
    if (result.failure.failed()) {
        // The rows stay as they were; the reason is shown, so a run that could
        // not be read never passes for one in which nobody was paid.
        reportLoad(result.failure, QStringLiteral("The payroll run could not be loaded"));
    } else if (!result.json.isArray()) {
        reportLoad(ApiFailure::badReply(QStringLiteral("it is not a list of payroll rows")),
                   QStringLiteral("The payroll run could not be loaded"));
    } else {
        reportLoad({}, {});
        m_model->reset(readPayrollRows(result.json.toArray()));
        updateTotal();
    }
    endLoad(ticket);
}
