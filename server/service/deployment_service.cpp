/*
 * Lists deployments through the kept replies and posts workers to client sites. Mobilisation reads
 * the ids, date and shift before its transaction starts, then locks the worker, checks client,
 * site and current deployment, and only then writes. The deployment row, the worker's new status
 * and the two change records belong to one commit, so the register and the deployments cannot
 * disagree because a save stopped halfway.
 */
#include "service/deployment_service.h"

#include "repo/change_log.h"
#include "repo/field_bounds.h"

#include "repo/company_repository.h"
#include "repo/deployment_repository.h"
#include "repo/labour_repository.h"
#include "repo/record_schema.h"
#include "repo/record_table.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "service/kept_replies.h"
#include "service/iso_date.h"
#include "storage/database.h"
#include "storage/transaction.h"

#include <QDate>

DeploymentService::DeploymentService(Database &database, KeptReplies &kept)
    : m_database(database)
    , m_kept(kept)
{
}

ListReply DeploymentService::list(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    // The list query runs only if KeptReplies calls the function it is given.
    return m_kept.reply(company, QStringLiteral("deployments"), gzip, [&] { return DeploymentRepository(db).list(company.id); });
}

QJsonObject DeploymentService::mobilise(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    // Presence is checked separately because the reads below fall back to 0: without this, a
    // missing field would surface as a 404 for worker 0 instead of a 400.
    if (!body.has(QStringLiteral("labour_id")) || !body.has(QStringLiteral("client_id")))
        throw ApiError(400, QStringLiteral("fields \"labour_id\" and \"client_id\" are required"));
    const qint64 labourId = body.integer(QStringLiteral("labour_id"), 0);
    const qint64 clientId = body.integer(QStringLiteral("client_id"), 0);
    // "site_id" is the company's own site number, not a row id; siteId() translates it further
    // down.
    const qint64 siteNo = body.integer(QStringLiteral("site_id"), 1);
    const QString start = body.text(QStringLiteral("start_date"), QDate::currentDate().toString(Qt::ISODate)).trimmed();
    // Checked before the transaction opens, so a malformed date never takes the worker's lock.
    IsoDate::require(QStringLiteral("start_date"), start);
    const QString shift = body.text(QStringLiteral("shift_type"), QStringLiteral("Day Shift")).trimmed();
    const QString notes = body.text(QStringLiteral("notes")).trimmed();

    Transaction tx(db, m_database.dialect(), company.id);
    RecordTable workers(db, labourSchema());
    // The worker's row stays locked until the end: of concurrent mobilisations
    // of one worker, the first deploys and the others find it deployed.
    const auto worker = workers.findLocked(company.id, labourId);
    if (!worker)
        throw ApiError(404, QStringLiteral("worker %1 not found").arg(labourId));
    if (!RecordTable(db, clientSchema()).find(company.id, clientId))
        throw ApiError(404, QStringLiteral("client %1 not found").arg(clientId));
    const auto site = CompanyRepository(db).siteId(company.id, siteNo);
    if (!site)
        throw ApiError(404, QStringLiteral("site %1 not found").arg(siteNo));
    // The status text is the register's; an active deployment is the server's
    // own record, whatever a later save of the register wrote.
    if (worker->value(QStringLiteral("status")).toString() == QLatin1String("Deployed")
        || DeploymentRepository(db).hasActive(company.id, labourId))
        throw ApiError(409, QStringLiteral("worker %1 is already deployed").arg(labourId));

    NewDeployment deployment;
    deployment.labourId = labourId;
    deployment.clientId = clientId;
    // The deployment stores the site's row id, while the change record below keeps the site number
    // the request used.
    deployment.siteId = *site;
    deployment.startDate = start;
    // The worker's own billing rate stands in when the request agrees none.
    deployment.agreedHourlyRate = body.limited(QStringLiteral("agreed_hourly_rate"), QStringLiteral("Agreed Hourly Rate"),
                                               worker->value(QStringLiteral("hourly_billing_rate")).toDouble(),
                                               kMaxHourlyRate);
    // The overtime default follows the agreed rate, not the worker's register rate, so the hourly
    // rate must be settled first: an agreed 4 gives 4 × 1.25 = 5.
    deployment.agreedOtRate = body.limited(QStringLiteral("agreed_ot_rate"), QStringLiteral("Agreed OT Rate"),
                                           deployment.agreedHourlyRate * 1.25, kMaxHourlyRate);
    // A shift sent as blanks is present but empty after trimming, so the default given when
    // reading it does not cover that case.
    deployment.shiftType = shift.isEmpty() ? QStringLiteral("Day Shift") : shift;
    deployment.notes = notes;
    const qint64 id = DeploymentRepository(db).insert(company.id, deployment);
    // Goes with the insert above: the "already deployed" check looks at both the status and the
    // active deployment.
    LabourRepository(db).markDeployed(company.id, labourId);
    ChangeLog log(db);
    log.add(company.id, QStringLiteral("mobilise"), QStringLiteral("deployment"), id,
            ChangeLog::created(QJsonObject{{QStringLiteral("labour_id"), labourId}, {QStringLiteral("client_id"), clientId},
                                           {QStringLiteral("site_id"), siteNo}, {QStringLiteral("start_date"), start},
                                           {QStringLiteral("agreed_hourly_rate"), deployment.agreedHourlyRate},
                                           {QStringLiteral("agreed_ot_rate"), deployment.agreedOtRate},
                                           {QStringLiteral("shift_type"), deployment.shiftType}}));
    // A second record, under the worker's own id, shows the status change in the worker's history
    // too. The worker was read before markDeployed, so its status here is still the old one, for
    // example "Available" to "Deployed".
    log.add(company.id, QStringLiteral("update"), labourSchema().noun, labourId,
            ChangeLog::differences(QJsonObject{{QStringLiteral("status"), worker->value(QStringLiteral("status"))}},
                                   QJsonObject{{QStringLiteral("status"), QStringLiteral("Deployed")}}));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}};
}
