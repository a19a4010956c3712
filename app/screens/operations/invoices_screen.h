#pragma once
// The company's client invoices as the back end delivers them, three
// receivables figures over them, and a tax-invoice preview of any one, which
// prints to PDF. Reads through ApiService::getInvoices; "Generate New Invoice"
// has the server invoice every approved, unbilled timesheet entry.

#include "models/invoice.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>

class InvoicePreviewDialog;
class RecordTable;

class InvoicesScreen : public ModulePage {
    Q_OBJECT
public:
    enum { ActionsColumn = 8 };

    explicit InvoicesScreen(QWidget *parent = nullptr);

    static std::vector<Column<Invoice>> columns();

    RecordTableModel<Invoice> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }

    InvoicePreviewDialog *_openInvoicePreview(const Invoice &invoice);
    // "Generate New Invoice": empty when the server made (or had nothing to
    // make) the invoices, else why not; the message bar says which.
    QCoro::Task<QString> generateInvoices();
    // The preview's print: the tax invoice as a PDF at `path` (asked for when
    // empty). Empty when written, else why not.
    QString printInvoice(const Invoice &invoice, QString path = {});

private:
    QCoro::Task<> _loadInvoices();
    void updateFigures();

    RecordTableModel<Invoice> *m_model;
    RecordTable *m_table;
    int m_totalFigure = 0;
    int m_outstandingFigure = 0;
    int m_vatFigure = 0;
};
