#include "screens/operations/deployments_screen.h"

#include "api/api_service.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/form_dialog.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

std::vector<Column<Deployment>> DeploymentsScreen::columns()
{
    return {
        {"Worker & Badge",
         [](const Deployment &d) { return Cell::plain(d.worker_name).withSecondLine(d.badge_no, AppTheme::info()); }},
        {"Craft / Trade", [](const Deployment &d) { return Cell::plain(d.trade_name); }, 105},
        {"Hiring Contractor", [](const Deployment &d) { return Cell::plain(d.client_name); }, 125},
        {"Project Site", [](const Deployment &d) { return Cell::plain(d.site_name); }, 115},
        {"Shift Schedule", [](const Deployment &d) { return Cell::plain(d.shift_type); }, 105},
        {"Agreed Billing Rate",
         [](const Deployment &d) {
             return Cell::coloured(formatAmount(d.agreed_hourly_rate, 2) + QStringLiteral("/h"), AppTheme::good(), true);
         }, 115},
        {"Start Date", [](const Deployment &d) { return Cell::plain(d.start_date); }, 100},
        // Every posting reads as active, whatever the back end stores.
        {"Status", [](const Deployment &) { return Cell::chip(QStringLiteral("Active On Site"), AppTheme::info()); }, 145},
    };
}

DeploymentsScreen::DeploymentsScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Manpower Allocation & Site Deployments"), QString(), parent)
{
    QPushButton *mobilise = header()->addAction(QStringLiteral("Mobilize Labour to Site"), QStringLiteral("send"));
    connect(mobilise, &QPushButton::clicked, this, [this] { _openMobilizeDialog(); });

    m_model = new RecordTableModel<Deployment>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    setBody(m_table);
    updateHeaderLine();
    setRetry([this] { QCoro::connect(_loadData(), this, [] {}); });
    QCoro::connect(_loadData(), this, [] {});
}

void DeploymentsScreen::updateHeaderLine()
{
    header()->setSubtitle(QStringLiteral("%1 workers currently deployed on active contractor sites • %2 on bench")
                              .arg(m_model->totalCount())
                              .arg(m_bench.size()));
}

QCoro::Task<> DeploymentsScreen::_loadData()
{
    // The three lists one after the other; the progress circle stays until all are in.
    const LoadTicket ticket = beginLoad();
    const ApiResult<QList<Deployment>> deployments = co_await ApiService::getDeployments();
    if (!ticket)
        co_return;
    const ApiResult<QList<Labour>> workers = co_await ApiService::getLabours();
    if (!ticket)
        co_return;
    const ApiResult<QList<Client>> clients = co_await ApiService::getClients();
    if (!ticket)
        co_return;
    m_bench = MobilisationForm::bench(workers.value);
    m_workersFailure = workers.failure;
    m_clients = clients.value;
    m_model->reset(deployments.value);
    updateHeaderLine();
    // One message at a time: the first list that failed says why.
    if (!deployments.ok())
        reportLoad(deployments.failure, QStringLiteral("Deployments could not be loaded"));
    else if (!workers.ok())
        reportLoad(workers.failure, QStringLiteral("Workers could not be loaded"));
    else
        reportLoad(clients.failure, QStringLiteral("Clients could not be loaded"));
    endLoad(ticket);
}

FormDialog *DeploymentsScreen::_openMobilizeDialog()
{
    if (m_bench.isEmpty()) {
        // An empty bench because the workers could not be loaded is not an
        // empty camp: say so, and why.
        if (m_workersFailure.failed())
            MessageBar::show(this, failureText(m_workersFailure, QStringLiteral("Workers could not be loaded")),
                             MessageBar::Style::Error);
        else
            MessageBar::show(this, QStringLiteral("No workers currently available on the camp bench."));
        return nullptr;
    }

    // The dialog's own copy of the lists: a reload underneath changes nothing in it.
    struct Selection {
        QList<Labour> bench;
        QList<Client> clients;
        Labour worker;
        Client client;
    };
    auto state = std::make_shared<Selection>();
    state->bench = m_bench;
    state->clients = m_clients;
    state->worker = m_bench.first();
    state->client = m_clients.isEmpty() ? MobilisationForm::placeholderClient() : m_clients.first();

    auto *dialog = new FormDialog(QStringLiteral("Mobilize Worker to Client Site"),
                                  QStringLiteral("Confirm Mobilization"), this);
    QList<Choice> workers;
    for (int i = 0; i < state->bench.size(); ++i)
        workers.append({MobilisationForm::workerLabel(state->bench.at(i)), QString::number(i)});
    QComboBox *workerBox = dialog->addChoice(QStringLiteral("Select Available Worker *"), workers,
                                             QStringLiteral("0"), FormDialog::Width::Full);
    QList<Choice> clients;
    for (int i = 0; i < state->clients.size(); ++i)
        clients.append({state->clients.at(i).company_name, QString::number(i)});
    QComboBox *clientBox = dialog->addChoice(QStringLiteral("Hiring Client Contractor *"), clients,
                                             clients.isEmpty() ? QString() : QStringLiteral("0"),
                                             FormDialog::Width::Full);
    if (clients.isEmpty())
        clientBox->setPlaceholderText(state->client.company_name);
    QLineEdit *rate = dialog->addText(MobilisationForm::hourlyRateLabel(global::currencyCode),
                                      MobilisationForm::proposedHourlyRate(state->worker.hourly_billing_rate));
    QLineEdit *otRate = dialog->addText(MobilisationForm::otRateLabel(global::currencyCode),
                                        MobilisationForm::proposedOtRate(state->worker.hourly_billing_rate));
    QComboBox *shiftBox = dialog->addChoice(QStringLiteral("Shift Type"), MobilisationForm::shiftChoices(),
                                            MobilisationForm::defaultShift,
                                            FormDialog::Width::Full);
    QLineEdit *notes = dialog->addText(QStringLiteral("Contract Ref / Special Instructions"), QString(),
                                       FormDialog::Width::Full);

    // Another worker rewrites both rates from that worker's billing rate; a
    // cleared choice keeps the selection as it was.
    connect(workerBox, &QComboBox::currentIndexChanged, dialog, [state, workerBox, rate, otRate](int) {
        bool ok = false;
        const int i = workerBox->currentData().toString().toInt(&ok);
        if (!ok || i < 0 || i >= state->bench.size())
            return;
        state->worker = state->bench.at(i);
        rate->setText(MobilisationForm::proposedHourlyRate(state->worker.hourly_billing_rate));
        otRate->setText(MobilisationForm::proposedOtRate(state->worker.hourly_billing_rate));
    });
    connect(clientBox, &QComboBox::currentIndexChanged, dialog, [state, clientBox](int) {
        bool ok = false;
        const int i = clientBox->currentData().toString().toInt(&ok);
        if (ok && i >= 0 && i < state->clients.size())
            state->client = state->clients.at(i);
    });

    auto current = [state, rate, otRate, shiftBox, notes] {
        MobilisationForm form;
        form.labourId = state->worker.id;
        form.clientId = state->client.id;
        form.hourlyRate = rate->text();
        form.otRate = otRate->text();
        form.shiftType = FormDialog::choiceValue(shiftBox, MobilisationForm::defaultShift);
        form.notes = notes->text();
        form.currencyCode = global::currencyCode;
        return form;
    };
    dialog->setValidator([current] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this, [this, dialog, current] {
        const MobilisationForm form = current();
        QCoro::connect(_mobilise(form, dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}

QCoro::Task<> DeploymentsScreen::_mobilise(MobilisationForm form, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const OrderedJsonObject body = form.requestBody(QDate::currentDate());
    emit mobilisationSent(body);
    const RestResult result = co_await ApiService::postJson(QStringLiteral("api/deployments"), body);
    if (!self)
        co_return;
    // A refused mobilisation says why and opens the dialog again as it was left.
    settleSave(dialog, result.failure, QStringLiteral("The worker was not mobilised"));
    co_await _loadData();
}
