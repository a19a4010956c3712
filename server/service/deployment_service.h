#pragma once

#include "service/json_input.h"
#include "service/list_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Database;
class KeptReplies;

// Deployments: the list, and mobilisation, which posts a worker to a client's
// site and marks the worker "Deployed" in the same transaction.
class DeploymentService {
public:
    DeploymentService(Database &database, KeptReplies &kept);

    ListReply list(const QString &dataId, bool gzip);
    QJsonObject mobilise(const QString &dataId, const JsonInput &body);

private:
    Database &m_database;
    KeptReplies &m_kept;
};
