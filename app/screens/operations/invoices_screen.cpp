#include "screens/operations/invoices_screen.h"

#include "api/api_service.h"
#include "screens/operations/invoice_figures.h"
#include "screens/operations/invoice_preview_dialog.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/record_table.h"

#include <QPushButton>

std::vector<Column<Invoice>> InvoicesScreen::columns()
{
    // Nine columns share a 1280-wide window: each has a width of its own, so the
    // amounts stay whole and the table never scrolls sideways (long names elide).
    return {
        {"Invoice No", [](const Invoice &i) { return Cell::coloured(i.invoice_no, AppTheme::info(), true); }, 138},
        {"Client Contractor", [](const Invoice &i) { return Cell::bold(i.client_name); }, 124},
        {"Invoice Date", [](const Invoice &i) { return Cell::plain(i.invoice_date); }, 100},
        {"Due Date", [](const Invoice &i) { return Cell::plain(i.due_date); }, 100},
        {"Subtotal", [](const Invoice &i) { return Cell::plain(formatAmount(i.subtotal, 2)); }, 118},
        // The header stays "5% VAT" whatever the invoice's rate.
        {"5% VAT", [](const Invoice &i) { return Cell::plain(formatAmount(i.vat_amount, 2)); }, 108},
        {"Grand Total", [](const Invoice &i) { return Cell::coloured(formatAmount(i.grand_total, 2), AppTheme::good(), true); }, 124},
        {"Balance Due",
         [](const Invoice &i) {
             return Cell::coloured(formatAmount(i.balance_amount, 2),
                                   i.balance_amount > 0 ? AppTheme::critical() : AppTheme::good(), true);
         }, 124},
        {"Actions", [](const Invoice &) { return Cell::action(QStringLiteral("visibility"), QStringLiteral("View & Print Invoice")); }, 46},
    };
}

InvoicesScreen::InvoicesScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Client Invoicing & Receivables"),
                 QStringLiteral("Official tax billing generated automatically from approved site timesheets"), parent)
{
    QPushButton *generate = header()->addAction(QStringLiteral("Generate New Invoice"), QStringLiteral("receipt"));
    connect(generate, &QPushButton::clicked, this, [this] {
        MessageBar::show(this, QStringLiteral("All current timesheets up to today have been billed."));
    });

    auto *strip = new FigureStrip(true, this);
    m_totalFigure = strip->addFigure(QStringLiteral("Total Invoiced"), QString());
    m_outstandingFigure = strip->addFigure(QStringLiteral("Outstanding Balance"), QString(), AppTheme::info());
    m_vatFigure = strip->addFigure(QStringLiteral("VAT Output Component"), QString());
    setFigureStrip(strip);

    m_model = new RecordTableModel<Invoice>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    setBody(m_table);
    connect(m_table, &RecordTable::actionClicked, this, [this](int row, int) { _openInvoicePreview(m_model->at(row)); });
    updateFigures();
    setRetry([this] { QCoro::connect(_loadInvoices(), this, [] {}); });
    QCoro::connect(_loadInvoices(), this, [] {});
}

void InvoicesScreen::updateFigures()
{
    const InvoiceFigures figures = InvoiceFigures::of(m_model->records());
    figureStrip()->setValue(m_totalFigure, formatAmount(figures.totalInvoiced, 2));
    figureStrip()->setValue(m_outstandingFigure, formatAmount(figures.outstandingBalance, 2));
    figureStrip()->setValue(m_vatFigure, formatAmount(figures.vatOutputComponent(), 2));
}

QCoro::Task<> InvoicesScreen::_loadInvoices()
{
    const LoadTicket ticket = beginLoad();
    const ApiResult<QList<Invoice>> invoices = co_await ApiService::getInvoices();
    if (!ticket)
        co_return;
    m_model->reset(invoices.value);
    updateFigures();
    reportLoad(invoices.failure, QStringLiteral("Invoices could not be loaded"));
    endLoad(ticket);
}

InvoicePreviewDialog *InvoicesScreen::_openInvoicePreview(const Invoice &invoice)
{
    auto *dialog = new InvoicePreviewDialog(invoice, this);
    connect(dialog, &InvoicePreviewDialog::printRequested, this, [this](const Invoice &printed) {
        MessageBar::show(this, QStringLiteral("Printed VAT Tax Invoice ") + printed.invoice_no);
    });
    dialog->open();
    return dialog;
}
