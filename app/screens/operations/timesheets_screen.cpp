#include "screens/operations/timesheets_screen.h"

#include "api/api_service.h"
#include "screens/operations/timesheet_totals.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/form_dialog.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A line of fixed text across the dialog, without a field caption.
QLabel *addNote(FormDialog *dialog, const QString &text, const QColor &colour = {})
{
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    if (colour.isValid())
        note->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    dialog->addField(QString(), note, FormDialog::Width::Full);
    if (note->parentWidget()) {
        for (QLabel *caption : note->parentWidget()->findChildren<QLabel *>(QStringLiteral("fieldLabel"),
                                                                            Qt::FindDirectChildrenOnly))
            caption->hide();
    }
    return note;
}

} // namespace

std::vector<Column<Timesheet>> TimesheetsScreen::columns()
{
    return {
        {"Date", [](const Timesheet &t) { return Cell::plain(t.work_date); }, 100},
        {"Worker & Badge",
         [](const Timesheet &t) { return Cell::plain(t.worker_name).withSecondLine(t.badge_no, AppTheme::info()); }},
        {"Craft", [](const Timesheet &t) { return Cell::plain(t.trade_name); }, 95},
        {"Hiring Client", [](const Timesheet &t) { return Cell::plain(t.client_name); }, 110},
        {"Regular (h)", [](const Timesheet &t) { return Cell::plain(formatNumber(t.regular_hours, 1) + QStringLiteral(" h")); }, 80},
        {"OT (h)",
         [](const Timesheet &t) {
             return Cell::coloured(QStringLiteral("+") + formatNumber(t.overtime_hours, 1) + QStringLiteral(" h"),
                                   AppTheme::info(), true);
         }, 70},
        {"Billing Rate", [](const Timesheet &t) { return Cell::plain(formatAmount(t.hourly_billing_rate, 2)); }, 95},
        // The amount as delivered, not hours × rate.
        {"Line Total", [](const Timesheet &t) { return Cell::coloured(formatAmount(t.billing_amount, 2), AppTheme::good(), true); }, 105},
        // Green whatever the status.
        {"Supervisor Approval", [](const Timesheet &t) { return Cell::chip(t.status, AppTheme::good()); }, 150},
    };
}

TimesheetsScreen::TimesheetsScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Daily Attendance & Verified Timesheets"),
                 QStringLiteral("Logging regular & overtime hours directly synchronized with client invoicing"), parent)
{
    QPushButton *bulk = header()->addAction(QStringLiteral("Bulk Attendance Sign-off"), QStringLiteral("checklist"), false);
    connect(bulk, &QPushButton::clicked, this, [this] {
        MessageBar::show(this, QStringLiteral("All 8 active site workers marked present for today."));
    });
    QPushButton *log = header()->addAction(QStringLiteral("Log Worker Hours"), QStringLiteral("schedule"));
    connect(log, &QPushButton::clicked, this, [this] { _openLogAttendanceDialog(); });

    auto *strip = new FigureStrip(false, this);
    m_regularFigure = strip->addFigure(QStringLiteral("Total Regular Hours"), QString());
    m_overtimeFigure = strip->addFigure(QStringLiteral("Overtime Hours (1.25x)"), QString(), AppTheme::info());
    m_chargeFigure = strip->addFigure(QStringLiteral("Calculated Client Charge"), QString(), AppTheme::good());
    setFigureStrip(strip);

    m_model = new RecordTableModel<Timesheet>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    setBody(m_table);
    updateTotals();
    setRetry([this] { QCoro::connect(_loadTimesheets(), this, [] {}); });
    QCoro::connect(_loadTimesheets(), this, [] {});
}

void TimesheetsScreen::updateTotals()
{
    const TimesheetTotals totals = TimesheetTotals::of(m_model->records());
    figureStrip()->setValue(m_regularFigure, totals.regularText());
    figureStrip()->setValue(m_overtimeFigure, totals.overtimeText());
    figureStrip()->setValue(m_chargeFigure, totals.billingText(global::currencyCode));
}

QCoro::Task<> TimesheetsScreen::_loadTimesheets()
{
    const LoadTicket ticket = beginLoad();
    const ApiResult<QList<Timesheet>> entries = co_await ApiService::getTimesheets();
    if (!ticket)
        co_return;
    m_model->reset(entries.value);
    updateTotals();
    reportLoad(entries.failure, QStringLiteral("Timesheets could not be loaded"));
    endLoad(ticket);
}

FormDialog *TimesheetsScreen::_openLogAttendanceDialog()
{
    // "&&" shows one ampersand on the button (a single one would mark a shortcut key).
    auto *dialog = new FormDialog(QStringLiteral("Log Daily Worker Timesheet"), QStringLiteral("Approve && Save Hours"), this);
    addNote(dialog, QStringLiteral("Select Worker: Hasib Morshed (LB-1001) - Electrician"));
    addNote(dialog, QStringLiteral("Client Contractor: Galfar Engineering & Contracting"), AppTheme::info());
    dialog->addText(QStringLiteral("Regular Hours (h)"), QStringLiteral("8.0"));
    dialog->addText(QStringLiteral("Overtime Hours (h)"), QStringLiteral("2.0"));
    dialog->addText(QStringLiteral("Supervisor Shift Notes"), QStringLiteral("Foundation structural work"),
                    FormDialog::Width::Full);
    // A demonstration of the sign-off: what was typed is not read or sent.
    connect(dialog, &FormDialog::confirmed, this, [this, dialog] {
        dialog->finishSave(true);
        MessageBar::show(this, QStringLiteral("✓ Timesheet entry logged and approved."));
        QCoro::connect(_loadTimesheets(), this, [] {});
    });
    dialog->open();
    return dialog;
}
