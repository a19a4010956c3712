#pragma once
// The register of client companies, with the dialog that registers a new one.
// Reads and writes through ApiService::getClients / saveClient.

#include "models/client.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class FormDialog;
class RecordTable;

class ClientsScreen : public ModulePage {
    Q_OBJECT
public:
    explicit ClientsScreen(QWidget *parent = nullptr);

    static std::vector<Column<Client>> columns();

    RecordTableModel<Client> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }

    FormDialog *_openAddClientDialog();

signals:
    void saveStarted(const Client &client);

private:
    QCoro::Task<> _loadClients();
    QCoro::Task<> _saveClient(Client client, QPointer<FormDialog> dialog);

    RecordTableModel<Client> *m_model;
    RecordTable *m_table;
};
