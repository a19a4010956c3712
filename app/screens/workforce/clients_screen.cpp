#include "screens/workforce/clients_screen.h"

#include "api/api_service.h"
#include "session/global.h"
#include "screens/workforce/clients_form.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/form_dialog.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

std::vector<Column<Client>> ClientsScreen::columns()
{
    return {
        {"Client Code", [](const Client &c) { return Cell::coloured(c.client_code, AppTheme::info(), true); }, 110},
        {"Company Name", [](const Client &c) { return Cell::twoLines(c.company_name, c.city); }},
        {"Contact Person", [](const Client &c) { return Cell::twoLines(c.contact_person, c.phone); }},
        {"CR / Tax No", [](const Client &c) { return Cell::plain(c.cr_tax_number); }, 130},
        {"Payment Terms", [](const Client &c) { return Cell::plain(c.payment_terms); }, 120},
        {"Credit Limit", [](const Client &c) { return Cell::plain(formatAmount(c.credit_limit, 0)); }, 130},
        {"Balance Due",
         [](const Client &c) {
             return Cell::coloured(formatAmount(c.balance_due, 2),
                                   c.balance_due > 0 ? AppTheme::critical() : AppTheme::good(), true);
         },
         140},
        // Every client's chip is green, whatever its status.
        {"Status", [](const Client &c) { return Cell::chip(c.status, AppTheme::good()); }, 110},
    };
}

ClientsScreen::ClientsScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Client Contractors & Hiring Companies"), QString(), parent)
{
    QPushButton *add = header()->addAction(QStringLiteral("Add New Client"), QStringLiteral("add_business"));
    connect(add, &QPushButton::clicked, this, [this] { _openAddClientDialog(); });

    m_model = new RecordTableModel<Client>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    setBody(m_table);
    connect(m_model, &RecordTableModelBase::countsChanged, this, [this] {
        header()->setSubtitle(QStringLiteral("Managing %1 corporate contracting companies with active labour agreements")
                                  .arg(m_model->totalCount()));
    });
    emit m_model->countsChanged();
    setRetry([this] { QCoro::connect(_loadClients(), this, [] {}); });
    QCoro::connect(_loadClients(), this, [] {});
}

QCoro::Task<> ClientsScreen::_loadClients()
{
    const LoadTicket ticket = beginLoad();
    const ApiResult<QList<Client>> clients = co_await ApiService::getClients();
    if (!ticket)
        co_return;
    m_model->reset(clients.value);
    reportLoad(clients.failure, QStringLiteral("Clients could not be loaded"));
    endLoad(ticket);
}

QCoro::Task<> ClientsScreen::_saveClient(Client client, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    emit saveStarted(client);
    const ApiFailure failure = co_await ApiService::saveClient(client);
    if (!self)
        co_return;
    settleSave(dialog, failure, QStringLiteral("The client was not saved"));
    co_await _loadClients();
}

FormDialog *ClientsScreen::_openAddClientDialog()
{
    const ClientForm start;
    auto *dialog = new FormDialog(QStringLiteral("Register Hiring Contractor"), QStringLiteral("Save Contractor"), this);
    QLineEdit *name = dialog->addText(ClientForm::companyNameLabel, start.companyName, FormDialog::Width::Full);
    QLineEdit *contact = dialog->addText(QStringLiteral("Contact Person"), start.contactPerson);
    QLineEdit *phone = dialog->addText(QStringLiteral("Phone / Mobile"), start.phone);
    QLineEdit *email = dialog->addText(QStringLiteral("Billing Email"), start.email);
    QLineEdit *tax = dialog->addText(QStringLiteral("CR / Tax Registration No"), start.crTaxNumber);
    QLineEdit *address = dialog->addText(QStringLiteral("Office / Project Address"), start.address, FormDialog::Width::Full);
    QComboBox *termsBox = dialog->addChoice(QStringLiteral("Payment Terms"), ClientForm::paymentTermsChoices(),
                                            start.paymentTerms);
    QLineEdit *limit = dialog->addText(ClientForm::creditLimitLabel(global::currencyCode), start.creditLimit);

    auto current = [=] {
        ClientForm f;
        f.companyName = name->text();
        f.contactPerson = contact->text();
        f.phone = phone->text();
        f.email = email->text();
        f.crTaxNumber = tax->text();
        f.address = address->text();
        f.paymentTerms = FormDialog::choiceValue(termsBox, ClientForm::defaultTerms);
        f.creditLimit = limit->text();
        f.currencyCode = global::currencyCode;
        return f;
    };
    dialog->setValidator([=] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this, [this, current, dialog] {
        QCoro::connect(_saveClient(current().toClient(), dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}
