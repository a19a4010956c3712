#pragma once

#include "service/json_input.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Database;

// Deployments: the list, and mobilisation, which posts a worker to a client's
// site and marks the worker "Deployed" in the same transaction.
class DeploymentService {
public:
    explicit DeploymentService(Database &database);

    QJsonArray list(const QString &dataId);
    QJsonObject mobilise(const QString &dataId, const JsonInput &body);

private:
    Database &m_database;
};
