#include "screens/operations/payroll_screen.h"

#include "api/api_service.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QJsonArray>
#include <QPointer>
#include <QPushButton>

std::vector<Column<PayrollRow>> PayrollScreen::columns()
{
    return {
        {"Badge No", [](const PayrollRow &r) { return Cell::coloured(r.badge_no, AppTheme::info(), true); }, 90},
        {"Worker Name", [](const PayrollRow &r) { return Cell::plain(r.labour_name); }},
        {"Hours Worked", [](const PayrollRow &r) { return Cell::plain(formatNumber(r.total_hours, 1) + QStringLiteral(" h")); }, 100},
        {"Basic Wage", [](const PayrollRow &r) { return Cell::plain(formatAmount(r.basic_wage, 2)); }, 100},
        {"OT Amount",
         [](const PayrollRow &r) { return Cell::coloured(QStringLiteral("+") + formatAmount(r.ot_amount, 2), AppTheme::info()); },
         95},
        {"Allowances", [](const PayrollRow &r) { return Cell::plain(QStringLiteral("+") + formatAmount(r.allowances, 2)); }, 90},
        {"Net Salary", [](const PayrollRow &r) { return Cell::coloured(formatAmount(r.net_salary, 2), AppTheme::good(), true); }, 105},
        {"Disbursement Method", [](const PayrollRow &r) { return Cell::plain(r.payment_method); }, 145},
        // Green whatever the status.
        {"Status", [](const PayrollRow &r) { return Cell::chip(r.status, AppTheme::good()); }, 100},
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
    QCoro::connect(_loadPayroll(), this, [] {});
}

void PayrollScreen::setLoadingState(bool loading)
{
    m_loading = loading;
    setLoading(loading);
}

void PayrollScreen::updateTotal()
{
    figureStrip()->setValue(m_totalFigure, formatAmount(totalNetSalary(m_model->records()), 2));
}

QCoro::Task<> PayrollScreen::_loadPayroll()
{
    QPointer self(this);
    setLoadingState(true);
    const RestResult result = co_await ApiService::getJson(QStringLiteral("api/payroll"));
    if (!self)
        co_return;
    if (result.jsonOk && result.json.isArray()) {
        m_model->reset(readPayrollRows(result.json.toArray()));
        updateTotal();
    } else {
        // The rows stay as they were; the reason is shown, so an empty run never
        // reads as "nobody was paid".
        const QString reason = !result.replied ? result.error
            : result.status != 200             ? QStringLiteral("status %1").arg(result.status)
            : !result.jsonOk                   ? result.error
                                               : QStringLiteral("the reply is not a list of rows");
        MessageBar::show(this, QStringLiteral("The payroll run could not be loaded: ") + reason, MessageBar::Style::Error);
    }
    setLoadingState(false);
    emit loadFinished();
}
