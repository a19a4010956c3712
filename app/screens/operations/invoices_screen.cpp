#include "screens/operations/invoices_screen.h"

#include "api/api_service.h"
#include "screens/operations/invoice_figures.h"
#include "screens/operations/invoice_pdf.h"
#include "screens/operations/invoice_preview_dialog.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "session/global.h"
#include "ui/record_table.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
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
    connect(generate, &QPushButton::clicked, this, [this] { QCoro::connect(generateInvoices(), this, [](const QString &) {}); });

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
    connect(dialog, &InvoicePreviewDialog::printRequested, this, [this](const Invoice &printed) { printInvoice(printed); });
    dialog->open();
    return dialog;
}

QCoro::Task<QString> InvoicesScreen::generateInvoices()
{
    QPointer self(this);
    const RestResult result = co_await ApiService::postJson(QStringLiteral("api/invoices/generate"), OrderedJsonObject());
    if (!self)
        co_return QStringLiteral("the screen closed");
    if (!result.ok()) {
        reportFailure(result.failure, QStringLiteral("No invoice was generated"));
        co_return failureText(result.failure, QStringLiteral("No invoice was generated"));
    }
    const QJsonObject made = result.json.toObject();
    const qint64 invoices = made.value(QStringLiteral("invoices")).toArray().size();
    const qint64 entries = made.value(QStringLiteral("entries")).toInteger();
    MessageBar::show(this, invoices == 0 ? QStringLiteral("All current timesheets up to today have been billed.")
                                         : QStringLiteral("%1 %2 for %3 timesheet %4")
                                               .arg(invoices)
                                               .arg(invoices == 1 ? QStringLiteral("invoice") : QStringLiteral("invoices"))
                                               .arg(entries)
                                               .arg(entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries")));
    co_await _loadInvoices();
    co_return QString();
}

QString InvoicesScreen::printInvoice(const Invoice &invoice, QString path)
{
    // Where a printer is set up, the user may print on it instead of saving a PDF.
    if (path.isEmpty() && !QPrinterInfo::availablePrinterNames().isEmpty()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Print / Export Official PDF"),
                        QStringLiteral("Print tax invoice %1 on a printer, or save it as a PDF file?").arg(invoice.invoice_no),
                        QMessageBox::Cancel, this);
        QPushButton *onPrinter = ask.addButton(QStringLiteral("Print…"), QMessageBox::AcceptRole);
        ask.addButton(QStringLiteral("Save PDF…"), QMessageBox::ActionRole);
        ask.exec();
        if (ask.clickedButton() == ask.button(QMessageBox::Cancel)) {
            MessageBar::show(this, QStringLiteral("Nothing was printed."), MessageBar::Style::Error);
            return QStringLiteral("Nothing was printed.");
        }
        if (ask.clickedButton() == onPrinter) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(QStringLiteral("Tax Invoice ") + invoice.invoice_no);
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted) {
                MessageBar::show(this, QStringLiteral("Nothing was printed."), MessageBar::Style::Error);
                return QStringLiteral("Nothing was printed.");
            }
            if (!InvoicePdf::paint(&printer, invoice, global::userCompany, global::currencyCode)) {
                const QString text = QStringLiteral("The invoice was not printed: the printer could not be used.");
                MessageBar::show(this, text, MessageBar::Style::Error);
                return text;
            }
            MessageBar::show(this, QStringLiteral("Printed VAT Tax Invoice ") + invoice.invoice_no + QStringLiteral(" on ")
                                       + printer.printerName());
            return {};
        }
    }
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Tax Invoice as PDF"), InvoicePdf::suggestedName(invoice),
                                            QStringLiteral("PDF documents (*.pdf)"));
        if (path.isEmpty()) {
            MessageBar::show(this, QStringLiteral("Nothing was printed."), MessageBar::Style::Error);
            return QStringLiteral("Nothing was printed.");
        }
    }
    const QString error = InvoicePdf::write(invoice, global::userCompany, global::currencyCode, path);
    if (!error.isEmpty()) {
        const QString text = QStringLiteral("The invoice PDF was not written: ") + error;
        MessageBar::show(this, text, MessageBar::Style::Error);
        return text;
    }
    MessageBar::show(this, QStringLiteral("Printed VAT Tax Invoice ") + invoice.invoice_no + QStringLiteral(" to ")
                               + QFileInfo(path).fileName());
    return {};
}
