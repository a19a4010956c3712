#include "screens/crm/crm_screen.h"

#include "models/record_fields.h"
#include "screens/finance/in_turn_load.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/form_dialog.h"
#include "ui/page_header.h"
#include "ui/record_table.h"
#include "ui/tab_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QString text(const QJsonObject &row, const char *key, const QString &fallback = {})
{
    return fields::text(row, key, fallback);
}

double number(const QJsonObject &row, const char *key, double fallback)
{
    return fields::real(row, key, fallback);
}

const QColor kDim = QColor(0x94, 0xA3, 0xB8);

} // namespace

std::vector<Column<CrmScreen::Row>> CrmScreen::quotationColumns()
{
    return {
        {"Quote Ref", [](const Row &r) { return Cell::coloured(text(r, "quote_no"), AppTheme::info(), true); }, 135},
        {"Contractor Client",
         [](const Row &r) {
             return Cell::twoLines(text(r, "client_name"),
                                   text(r, "contact_person") + QStringLiteral(" • ") + text(r, "mobile"))
                 .withBold();
         }},
        {"Trade Demanded", [](const Row &r) { return Cell::plain(text(r, "trade_requested")); }, 110},
        {"Headcount",
         [](const Row &r) { return Cell::plain(text(r, "headcount_requested", QStringLiteral("10")) + QStringLiteral(" Workers")); },
         100},
        {"Offered Rate",
         [](const Row &r) {
             return Cell::coloured(formatAmount(number(r, "offered_hourly_rate", 3.5), 2) + QStringLiteral("/h"),
                                   AppTheme::good(), true);
         },
         110},
        {"Est. Value", [](const Row &r) { return Cell::plain(formatAmount(number(r, "estimated_contract_value", 0), 0)); }, 100},
        {"Sales Rep", [](const Row &r) { return Cell::plain(text(r, "salesperson_name")); }, 105},
        {"Pipeline Stage",
         [](const Row &r) {
             const QString stage = text(r, "stage", QStringLiteral("Quotation Sent"));
             return Cell::chip(stage, stage == QLatin1String("Contract Signed") ? AppTheme::good() : AppTheme::info());
         },
         155},
    };
}

std::vector<Column<CrmScreen::Row>> CrmScreen::salesTeamColumns()
{
    return {
        {"Sales Agent", [](const Row &r) { return Cell::bold(text(r, "name")); }, 160},
        {"Contact Info", [](const Row &r) { return Cell::twoLines(text(r, "email"), text(r, "mobile")).withColour(kDim); }},
        {"Commission Rate",
         [](const Row &r) {
             return Cell::coloured(formatNumber(number(r, "commission_rate", 2.0), 1) + QStringLiteral("% of billed hours"),
                                   AppTheme::info());
         },
         155},
        {"Monthly Target", [](const Row &r) { return Cell::plain(formatAmount(number(r, "monthly_target", 20000), 0)); }, 110},
        {"Total Billed Revenue",
         [](const Row &r) { return Cell::bold(formatAmount(number(r, "total_billed_revenue", 0), 2)); }, 150},
        {"Commission Earned",
         [](const Row &r) {
             return Cell::coloured(formatAmount(number(r, "total_commission_paid", 0), 2), AppTheme::good(), true);
         },
         140},
        {"Status", [](const Row &r) { return Cell::chip(text(r, "status", QStringLiteral("Active")), AppTheme::good()); }, 90},
    };
}

CrmScreen::CrmScreen(QWidget *parent)
    : ModulePage(QStringLiteral("CRM & Sales Person Management"),
                 QStringLiteral("Contractor lead pipeline, manpower rate quotations, and sales agent commission tracking"),
                 parent)
{
    QPushButton *create = header()->addAction(QStringLiteral("Create Manpower Quote"), QStringLiteral("request_quote"));
    connect(create, &QPushButton::clicked, this, [this] { _openCreateQuoteDialog(); });

    m_tabs = new TabPage(this);
    m_models[QuotationsTab] = new RecordTableModel<Row>(quotationColumns(), this);
    m_models[SalesTeamTab] = new RecordTableModel<Row>(salesTeamColumns(), this);
    const QString titles[2] = {QStringLiteral("Manpower Requisitions & Quotation Pipeline"),
                               QStringLiteral("Sales Team & Commission Leaderboard")};
    for (int t = 0; t < 2; ++t) {
        auto *table = new RecordTable(m_tabs);
        table->setModel(m_models[t]);
        m_tabs->addTab(titles[t], table);
    }
    setBody(m_tabs);
    setRetry([this] { QCoro::connect(_loadCrmData(), this, [] {}); });
    QCoro::connect(_loadCrmData(), this, [] {});
}

void CrmScreen::showData()
{
    m_models[QuotationsTab]->reset(m_data.quotations);
    m_models[SalesTeamTab]->reset(m_data.salespersons);
}

QCoro::Task<> CrmScreen::_loadCrmData()
{
    const LoadTicket ticket = beginLoad();
    QStringList paths;
    for (int part = 0; part < CrmData::kParts; ++part)
        paths.append(CrmData::path(part));
    const std::optional<QList<RestResult>> answered = co_await InTurnLoad::fetch(paths, ticket);
    if (!answered)
        co_return; // closed, or a newer load has started
    const QList<RestResult> &replies = *answered;
    const int problem = m_data.apply(replies);
    showData();
    if (problem >= 0)
        reportLoad(InTurnLoad::failureOf(replies.value(problem), InTurnLoad::Shape::Rows),
                   problem == CrmData::Quotations ? QStringLiteral("The quotations could not be loaded")
                                                  : QStringLiteral("The sales team could not be loaded"));
    else
        reportLoad({}, {});
    endLoad(ticket);
}

FormDialog *CrmScreen::_openCreateQuoteDialog()
{
    const QuotationForm start;
    auto *dialog = new FormDialog(QStringLiteral("New Manpower Requisition Quotation"), QStringLiteral("Send Quotation"), this);
    dialog->setFixedWidth(480);
    QLineEdit *client = dialog->addText(QuotationForm::clientLabel, start.client, FormDialog::Width::Full);
    QLineEdit *contact = dialog->addText(QStringLiteral("Contact Person"), start.contactPerson);
    QLineEdit *phone = dialog->addText(QStringLiteral("Phone / WhatsApp"), start.phone);
    QLineEdit *trade = dialog->addText(QStringLiteral("Trade / Craft Demanded *"), start.trade);
    QLineEdit *headcount = dialog->addText(QuotationForm::headcountLabel, start.headcount);
    headcount->setInputMethodHints(Qt::ImhDigitsOnly);
    QLineEdit *rate = dialog->addText(QuotationForm::rateLabel(global::currencyCode), start.rate);
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit *rep = dialog->addText(QStringLiteral("Assigned Sales Rep"), start.salesRep);

    auto current = [=] {
        QuotationForm f;
        f.client = client->text();
        f.contactPerson = contact->text();
        f.phone = phone->text();
        f.trade = trade->text();
        f.headcount = headcount->text();
        f.rate = rate->text();
        f.salesRep = rep->text();
        f.currencyCode = global::currencyCode;
        return f;
    };
    dialog->setValidator([=] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this,
            [this, current, dialog] { QCoro::connect(_sendQuotation(current(), dialog), this, [] {}); });
    dialog->open();
    return dialog;
}

QCoro::Task<> CrmScreen::_sendQuotation(QuotationForm form, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const RestResult reply = co_await ApiService::postJson(QStringLiteral("api/crm/quotations"), form.body());
    if (!self)
        co_return;
    // Refused or unanswered: the dialog comes back with what was typed and why.
    settleSave(dialog, reply.failure, QStringLiteral("The quotation was not sent"));
    emit sendFinished(reply.replied, reply.status);
    if (reply.replied)
        co_await _loadCrmData();
}
