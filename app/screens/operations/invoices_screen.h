#pragma once
// The company's client invoices as the back end delivers them, three
// receivables figures over them, and a tax-invoice preview of any one.
// Reads through ApiService::getInvoices; creates and changes nothing.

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

private:
    QCoro::Task<> _loadInvoices();
    void updateFigures();

    RecordTableModel<Invoice> *m_model;
    RecordTable *m_table;
    int m_totalFigure = 0;
    int m_outstandingFigure = 0;
    int m_vatFigure = 0;
};
