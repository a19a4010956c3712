#pragma once
// The sales side of the agency: the pipeline of manpower quotations offered to
// contractor clients and the sales team with its commission figures, each on
// its own tab, and the dialog that sends a new quotation. Reads and writes the
// two "api/crm/" endpoints.

#include "screens/crm/crm_data.h"
#include "screens/crm/quotation_form.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

class FormDialog;
class TabPage;

class CrmScreen : public ModulePage {
    Q_OBJECT
public:
    using Row = QJsonObject;
    enum Tab { QuotationsTab, SalesTeamTab };

    explicit CrmScreen(QWidget *parent = nullptr);

    static std::vector<Column<Row>> quotationColumns();
    static std::vector<Column<Row>> salesTeamColumns();

    const CrmData &data() const { return m_data; }
    TabPage *tabs() const { return m_tabs; }
    RecordTableModel<Row> *model(Tab tab) const { return m_models[tab]; }

    FormDialog *_openCreateQuoteDialog();

signals:
    // A quotation got its answer (or none); the reload, if any, follows.
    void sendFinished(bool replied, int status);

private:
    QCoro::Task<> _loadCrmData();
    QCoro::Task<> _sendQuotation(QuotationForm form, QPointer<FormDialog> dialog);
    void showData();

    CrmData m_data;
    TabPage *m_tabs;
    RecordTableModel<Row> *m_models[2];
};
