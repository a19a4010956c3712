#pragma once

#include "service/list_reply.h"

#include <QJsonArray>
#include <QString>

class Database;
class KeptReplies;

// The read-only operations lists: client invoices and daily timesheets.
class OperationsService {
public:
    OperationsService(Database &database, KeptReplies &kept);

    ListReply invoices(const QString &dataId, bool gzip);
    ListReply timesheets(const QString &dataId, bool gzip);

private:
    Database &m_database;
    KeptReplies &m_kept;
};
