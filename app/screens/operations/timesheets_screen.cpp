#include "screens/operations/timesheets_screen.h"

#include "api/api_service.h"
#include "screens/operations/hours_entry.h"
#include "screens/operations/timesheet_totals.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/form_dialog.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QDateEdit>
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
    connect(bulk, &QPushButton::clicked, this, [this] { QCoro::connect(_signOffToday(), this, [] {}); });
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

QCoro::Task<bool> TimesheetsScreen::_signOffToday()
{
    QPointer self(this);
    const RestResult result = co_await ApiService::postJson(QStringLiteral("api/timesheets/signoff"), OrderedJsonObject());
    if (!self)
        co_return false;
    if (!result.ok()) {
        reportFailure(result.failure, QStringLiteral("Attendance was not signed off"));
        co_return false;
    }
    const qint64 recorded = result.json.toObject().value(QStringLiteral("recorded")).toInteger();
    MessageBar::show(this, recorded > 0
                               ? QStringLiteral("All %1 active site workers marked present for today.").arg(recorded)
                               : QStringLiteral("No active site worker was missing: all are already marked for today."));
    co_await _loadTimesheets();
    co_return true;
}

QCoro::Task<> TimesheetsScreen::_fillDeployments(QPointer<FormDialog> dialog, QComboBox *choice, QLabel *worker, QLabel *client,
                                                 std::shared_ptr<QList<Deployment>> active)
{
    QPointer self(this);
    const ApiResult<QList<Deployment>> loaded = co_await ApiService::getDeployments();
    if (!self || !dialog)
        co_return;
    active->clear();
    QList<Choice> choices;
    for (const Deployment &d : loaded.value) {
        if (d.status != QLatin1String("Active") || d.id <= 0)
            continue;
        active->append(d);
        choices.append({HoursEntry::choiceLabel(d), QString::number(d.id)});
    }
    FormDialog::setChoices(choice, choices, choices.isEmpty() ? QString() : choices.first().value);
    if (!active->isEmpty()) {
        worker->setText(HoursEntry::workerLine(active->first()));
        client->setText(HoursEntry::clientLine(active->first()));
    } else {
        worker->setText(loaded.ok() ? QStringLiteral("No worker is deployed: mobilise a worker to a client site first.")
                                    : failureText(loaded.failure, QStringLiteral("Deployments could not be loaded")));
        client->clear();
    }
    emit deploymentsOffered(int(active->size()));
}

QCoro::Task<> TimesheetsScreen::_saveHours(HoursEntry entry, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const RestResult result = co_await ApiService::postJson(QStringLiteral("api/timesheets"), entry.requestBody());
    if (!self)
        co_return;
    // Refused hours say why in the dialog, which keeps what was typed.
    if (!settleSave(dialog, result.failure, QStringLiteral("The hours were not saved")))
        co_return;
    MessageBar::show(this, QStringLiteral("✓ Timesheet entry logged and approved."));
    co_await _loadTimesheets();
}

FormDialog *TimesheetsScreen::_openLogAttendanceDialog()
{
    // "&&" shows one ampersand on the button (a single one would mark a shortcut key).
    auto *dialog = new FormDialog(QStringLiteral("Log Daily Worker Timesheet"), QStringLiteral("Approve && Save Hours"), this);
    QComboBox *choice = dialog->addChoice(QStringLiteral("Deployment (worker — client, site) *"), {}, QString(), FormDialog::Width::Full);
    QLabel *worker = addNote(dialog, QStringLiteral("Loading the active deployments…"));
    QLabel *client = addNote(dialog, QString(), AppTheme::info());
    const QDate today = QDate::currentDate();
    QDateEdit *date = dialog->addDate(QStringLiteral("Work Date"), today, FormDialog::Width::Full);
    date->setMaximumDate(today);
    QLineEdit *regular = dialog->addNumber(QStringLiteral("Regular Hours (h)"), QStringLiteral("8.0"), 1);
    QLineEdit *overtime = dialog->addNumber(QStringLiteral("Overtime Hours (h)"), QStringLiteral("2.0"), 1);
    dialog->addText(QStringLiteral("Supervisor Shift Notes"), QStringLiteral("Foundation structural work"),
                    FormDialog::Width::Full);

    auto active = std::make_shared<QList<Deployment>>();
    connect(choice, &QComboBox::currentIndexChanged, dialog, [choice, worker, client, active] {
        const int id = FormDialog::choiceValue(choice, QString()).toInt();
        for (const Deployment &d : *active) {
            if (d.id == id) {
                worker->setText(HoursEntry::workerLine(d));
                client->setText(HoursEntry::clientLine(d));
            }
        }
    });
    const auto entry = [=] {
        HoursEntry e;
        e.deploymentId = FormDialog::choiceValue(choice, QString()).toInt();
        e.workDate = date->date();
        e.regularText = regular->text();
        e.overtimeText = overtime->text();
        return e;
    };
    connect(dialog, &FormDialog::confirmed, this, [this, dialog, entry] {
        const HoursEntry e = entry();
        const QString problem = e.problem(QDate::currentDate());
        if (!problem.isEmpty()) {
            dialog->finishSave(false, problem); // nothing sent; the dialog stays open with the reason
            return;
        }
        QCoro::connect(_saveHours(e, dialog), this, [] {});
    });
    QCoro::connect(_fillDeployments(dialog, choice, worker, client, active), this, [] {});
    dialog->open();
    return dialog;
}
