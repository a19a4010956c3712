#pragma once
// Where the agency's workers are posted, and the dialog that mobilises a bench
// worker (status exactly "Available") to a client. Reads through
// ApiService::getDeployments / getLabours / getClients; posts api/deployments.

#include "api/api_failure.h"
#include "models/client.h"
#include "models/deployment.h"
#include "models/labour.h"
#include "models/ordered_json.h"
#include "screens/operations/mobilisation_form.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QPointer>

#include <QCoro/QCoroTask>

class FormDialog;
class RecordTable;

class DeploymentsScreen : public ModulePage {
    Q_OBJECT
public:
    explicit DeploymentsScreen(QWidget *parent = nullptr);

    static std::vector<Column<Deployment>> columns();

    RecordTableModel<Deployment> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }
    const QList<Labour> &bench() const { return m_bench; }
    const QList<Client> &clients() const { return m_clients; }

    // The mobilisation dialog, or nullptr (and the bench message) when nobody is on the bench.
    FormDialog *_openMobilizeDialog();

signals:
    // Confirm Mobilization sent this request body (before its reply).
    void mobilisationSent(const OrderedJsonObject &body);

private:
    QCoro::Task<> _loadData();
    QCoro::Task<> _mobilise(MobilisationForm form, QPointer<FormDialog> dialog);
    void updateHeaderLine();

    QList<Labour> m_bench;
    ApiFailure m_workersFailure;   // why the last load has no workers list, if it has none
    QList<Client> m_clients;
    RecordTableModel<Deployment> *m_model;
    RecordTable *m_table;
};
