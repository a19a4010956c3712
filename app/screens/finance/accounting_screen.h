#pragma once
// The agency's books: the summary figures, the chart of accounts, the general
// ledger journal, the client payment receipts and the operating expenses, each
// list on its own tab; and the two dialogs that record a client receipt or an
// operating expense. Reads and writes the five "api/accounting/" endpoints.

#include "screens/finance/accounting_data.h"
#include "screens/finance/expense_form.h"
#include "screens/finance/receipt_form.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

class FigureStrip;
class FormDialog;
class QLabel;
class RecordTable;
class TabPage;

class AccountingScreen : public ModulePage {
    Q_OBJECT
public:
    using Row = QJsonObject;
    enum Tab { AccountsTab, LedgerTab, ReceiptsTab, ExpensesTab };

    explicit AccountingScreen(QWidget *parent = nullptr);

    static std::vector<Column<Row>> accountColumns();
    static std::vector<Column<Row>> ledgerColumns();
    static std::vector<Column<Row>> receiptColumns();
    static std::vector<Column<Row>> expenseColumns();

    const AccountingData &data() const { return m_data; }
    TabPage *tabs() const { return m_tabs; }
    FigureStrip *summaryStrip() const { return m_strip; }
    RecordTableModel<Row> *model(Tab tab) const { return m_models[tab]; }

    FormDialog *_openRecordReceiptDialog();
    FormDialog *_openRecordExpenseDialog();

signals:
    // A post got its answer (or none); the reload, if any, follows.
    void postFinished(bool replied, int status);

private:
    QCoro::Task<> _loadAllAccountingData();
    QCoro::Task<> _post(QString path, OrderedJsonObject body, QPointer<FormDialog> dialog);
    void showData();

    AccountingData m_data;
    FigureStrip *m_strip;
    QList<QLabel *> m_figureValues;
    TabPage *m_tabs;
    RecordTableModel<Row> *m_models[4];
};
