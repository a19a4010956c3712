#include "screens/operations/payroll_screen.h"

#include "api/api_service.h"
#include "screens/operations/wps_sif_file.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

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
    connect(exportButton, &QPushButton::clicked, this, [this] { exportWpsFile(); });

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

QString PayrollScreen::exportWpsFile(QString path, bool confirmed)
{
    const auto fail = [this](const QString &text) {
        MessageBar::show(this, text, MessageBar::Style::Error);
        return text;
    };
    if (isLoading())
        return fail(QStringLiteral("The payroll run is still loading: no WPS file was written."));
    // The run loaded is the current month's (the server's default period).
    const QDate period = QDate::currentDate();
    const WpsSifFile file = WpsSifFile::build(m_model->records(), period);
    if (file.written == 0) {
        return fail(file.missing.isEmpty()
                        ? QStringLiteral("The payroll run has no workers: no WPS file was written.")
                        : QStringLiteral("No worker of the payroll run has bank details (bank code and IBAN): no WPS file was written."));
    }
    if (!file.missing.isEmpty() && !confirmed) {
        const QString question =
            QStringLiteral("%1 worker(s) have no bank details (bank code, IBAN or ID) and cannot be paid through the file:\n\n%2"
                           "\n\nWrite the WPS file for the other %3 worker(s)?")
                .arg(file.missing.size()).arg(file.missing.join(QStringLiteral("\n"))).arg(file.written);
        if (QMessageBox::question(this, QStringLiteral("Workers without bank details"), question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return fail(QStringLiteral("No WPS file was written."));
    }
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save WPS SIF Bank File"), WpsSifFile::suggestedName(period),
                                            QStringLiteral("Salary Information Files (*.sif *.csv);;All files (*)"));
        if (path.isEmpty())
            return fail(QStringLiteral("No WPS file was written."));
    }
    // Written whole or not at all: an old file of the same name stays as it was on failure.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size() || !out.commit())
        return fail(QStringLiteral("The WPS file was not written: %1").arg(out.errorString()));
    QString text = QStringLiteral("Generated WPS SIF File (%1) ready for Bank Muscat.").arg(QFileInfo(path).fileName());
    if (!file.missing.isEmpty())
        text += QStringLiteral(" %1 worker(s) without bank details left out.").arg(file.missing.size());
    MessageBar::show(this, text);
    return {};
}
