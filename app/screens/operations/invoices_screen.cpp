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

#include <QPointer>
#include <QPushButton>

std::vector<Column<Invoice>> InvoicesScreen::columns()
{
    return {
        {"Invoice No", [](const Invoice &i) { return Cell::coloured(i.invoice_no, AppTheme::info(), true); }, 110},
        {"Client Contractor", [](const Invoice &i) { return Cell::bold(i.client_name); }},
        {"Invoice Date", [](const Invoice &i) { return Cell::plain(i.invoice_date); }, 95},
        {"Due Date", [](const Invoice &i) { return Cell::plain(i.due_date); }, 90},
        {"Subtotal", [](const Invoice &i) { return Cell::plain(formatAmount(i.subtotal, 2)); }, 100},
        // The header stays "5% VAT" whatever the invoice's rate.
        {"5% VAT", [](const Invoice &i) { return Cell::plain(formatAmount(i.vat_amount, 2)); }, 90},
        {"Grand Total", [](const Invoice &i) { return Cell::coloured(formatAmount(i.grand_total, 2), AppTheme::good(), true); }, 105},
        {"Balance Due",
         [](const Invoice &i) {
             return Cell::coloured(formatAmount(i.balance_amount, 2),
                                   i.balance_amount > 0 ? AppTheme::critical() : AppTheme::good(), true);
         },
         105},
        {"Actions", [](const Invoice &) { return Cell::action(QStringLiteral("visibility"), QStringLiteral("View & Print Invoice")); }, 70},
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
    QCoro::connect(_loadInvoices(), this, [] {});
}

void InvoicesScreen::setLoadingState(bool loading)
{
    m_loading = loading;
    setLoading(loading);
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
    QPointer self(this);
    const int serial = ++m_loadSerial;
    setLoadingState(true);
    const QList<Invoice> invoices = co_await ApiService::getInvoices();
    if (!self || serial != m_loadSerial)
        co_return;
    m_model->reset(invoices);
    updateFigures();
    setLoadingState(false);
    emit loadFinished();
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
