// Saves applied once: a save sent again with the same Idempotency-Key (as the
// HTTP stack does when a connection closes before the answer) gets the first
// answer and writes nothing, against the real server.

#include "raw_http.h"
#include "server_process.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>
#include "test_program.h"

namespace {

// The company id that requests carry as x-dataid or dataid. The same text starts the table names
// in the SQL below, which is how a gateway insert reaches this company's tables.
const QString demo = QStringLiteral("cmdemo_");

// A random UUID is 36 hex digits and hyphens, so each call gives a key that meets the length and
// character rules tested in keyRules and can sit between SQL quotes as it is.
QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// QJsonObject keeps its members sorted by name, so the same members give the same bytes however
// the caller lists them. Tests that repeat a body under one key rely on this.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The company name matches the REST bodies in the cut-connection tests.
// gatewayInsertAfterALostRestSave needs that, because there this insert must count as the same
// record as the earlier REST save.
const QString clientInsert = QStringLiteral(
    "INSERT INTO `cmdemo_clients` (company_name, client_code, contact_person, email, phone, cr_tax_number, address, city, "
    "payment_terms, credit_limit, balance_due, status) VALUES ('Cut Line Contracting', '', 'Ali', '', '', '', '', 'Muscat', "
    "'Net 30', 15000, 0, 'Active')");

} // namespace

// All tests share one server process and its database, and rows stay from one test to the next.
// Each test therefore works with differences: it reads count() first, sends requests built by
// save(), and compares with before + n. Fixed totals would depend on the demo data and the test
// order.
class ServerIdempotencyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cutConnectionThenRepeat_data();
    void cutConnectionThenRepeat();
    void gatewayInsertAfterALostRestSave();
    void repeatsWhileTheFirstRuns();
    void keyRules();
    void keysBelongToOneCompany();
    void keptForADay();

private:
    // Only builds the request and sends nothing, so one result can be sent several times with
    // identical bytes or altered before sending.
    RawRequest save(const QString &path, const QByteArray &body, const QString &key, const QString &dataId = demo) const;
    qsizetype count(const QString &list, const QString &dataId = demo) const;
    qint64 availableWorker();
    bool runSql(const QString &statement);

    // Created in initTestCase and used by every test and helper after it, so nothing may touch it
    // earlier. The server object lives until the test object is destroyed.
    std::unique_ptr<ServerProcess> m_server;
};

void ServerIdempotencyTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    // save() puts this token into its header without checking it. Testing it here makes a missing
    // session fail at the start and not as an odd status in a later test.
    QVERIFY(!m_server->tokenFor(demo).isEmpty());
}

// The path alone chooses the form. A gateway path gets a form body and no x-dataid header, since
// its SQL names the company's table itself; any other path gets JSON and the header. An empty key
// leaves the Idempotency-Key header out altogether, which is how keyRules sends saves without a
// key.
RawRequest ServerIdempotencyTest::save(const QString &path, const QByteArray &body, const QString &key, const QString &dataId) const
{
    RawRequest request{"POST", path, {}, body};
    const bool gateway = path.startsWith(QLatin1String("backend/"));
    request.headers.append({QByteArray("Content-Type"), QByteArray(gateway ? "application/x-www-form-urlencoded" : "application/json")});
    if (!gateway)
        request.headers.append({"x-dataid", dataId.toUtf8()});
    request.headers.append({"Authorization", "Bearer " + m_server->tokenFor(dataId).toUtf8()});
    if (!key.isEmpty())
        request.headers.append({"Idempotency-Key", key.toUtf8()});
    return request;
}

// A failed read gives -1, which can't be confused with an empty list. Inside a wait loop it never
// equals before + 1 as long as before is 0 or more, so the loop just polls again.
qsizetype ServerIdempotencyTest::count(const QString &list, const QString &dataId) const
{
    const HttpReply reply = m_server->get(list + QStringLiteral("?dataid=") + dataId);
    return reply.status == 200 ? reply.array().size() : -1;
}

// The badge takes the first 8 hex digits of a new UUID, so repeated calls don't clash on it. If
// the answer has no id, toInteger gives 0.
qint64 ServerIdempotencyTest::availableWorker()
{
    return m_server->postJson(QStringLiteral("api/labours"),
                              {{"badge_no", "LB-CUT-" + newKey().left(8)}, {"first_name", "Cut"}, {"status", "Available"}}, demo)
        .object().value("id").toInteger();
}

// A statement straight on the test server's database.
bool ServerIdempotencyTest::runSql(const QString &statement)
{
    if (!ServerProcess::usesPostgres()) {
        // Declared outside the inner block because the result must outlive the database handle.
        bool ok = false;
        {
            // The handle has to be gone before removeDatabase runs, or Qt warns that the
            // connection is still in use. The inner block ends its life in time, and the temporary
            // QSqlQuery dies with its own statement.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
            db.setDatabaseName(m_server->databaseFile());
            ok = db.open() && QSqlQuery(db).exec(statement);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
        return ok;
    }
    QProcess psql;
    // -X skips the user's psql startup file, so local settings can't change the run, and
    // ON_ERROR_STOP makes an SQL error show in the exit code. The arguments go as a list with no
    // shell between, so the quotes in the statement need no escaping.
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        m_server->databaseUrl(), QStringLiteral("-c"), statement});
    // False covers a psql that can't be started, one still running after 60 seconds, and a
    // statement that fails.
    return psql.waitForFinished(60000) && psql.exitCode() == 0;
}

void ServerIdempotencyTest::cutConnectionThenRepeat_data()
{
    // "path" is where the save is posted and "list" is where its row is counted. They differ only
    // for the gateway insert, which has no list of its own.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("list");
    QTest::newRow("client") << "api/clients" << "api/clients";
    QTest::newRow("worker") << "api/labours" << "api/labours";
    QTest::newRow("mobilisation") << "api/deployments" << "api/deployments";
    QTest::newRow("receipt") << "api/accounting/receipts" << "api/accounting/receipts";
    QTest::newRow("expense") << "api/accounting/expenses" << "api/accounting/expenses";
    QTest::newRow("quotation") << "api/crm/quotations" << "api/crm/quotations";
    QTest::newRow("gateway insert") << "backend/getdatasid.php" << "api/clients";
}

void ServerIdempotencyTest::cutConnectionThenRepeat()
{
    QFETCH(QString, path);
    QFETCH(QString, list);
    // Built once per row of test data. For a mobilisation this matters, because availableWorker()
    // adds a new worker at each call and a rebuilt body would carry another labour_id under the
    // same key.
    QByteArray body;
    if (path == QLatin1String("api/clients"))
        body = json({{"company_name", "Cut Line Contracting"}});
    else if (path == QLatin1String("api/labours"))
        body = json({{"badge_no", "LB-CUT"}, {"first_name", "Cut"}, {"last_name", "Line"}});
    else if (path == QLatin1String("api/deployments"))
        body = json({{"labour_id", availableWorker()}, {"client_id", 1}, {"site_id", 1},
                     {"start_date", QDate::currentDate().toString(Qt::ISODate)}, {"agreed_hourly_rate", 4.0}, {"agreed_ot_rate", 5.0}});
    else if (path == QLatin1String("api/accounting/receipts"))
        body = json({{"client_id", 1}, {"client_name", "Galfar Engineering & Contracting"}, {"amount", 10.0}, {"payment_method", "Cash"}});
    else if (path == QLatin1String("api/accounting/expenses"))
        body = json({{"category", "Transport"}, {"description", "Cut line"}, {"amount", 5.0}});
    else if (path == QLatin1String("api/crm/quotations"))
        body = json({{"client_name", "Cut Line Contracting"}, {"headcount_requested", 2}, {"offered_hourly_rate", 4.0},
                     {"estimated_contract_value", 100.0}});
    else
        body = "coder=" + QUrl::toPercentEncoding(clientInsert);

    const qsizetype before = count(list);
    // Without this check a failed first read of -1 would make an empty list look like one added
    // row.
    QVERIFY(before >= 0);
    const QString key = newKey();
    // One const request serves the cut send and both repeats, so key, headers and body are the
    // same each time.
    const RawRequest request = save(path, body, key);
    // The connection closes before any answer byte; the server commits anyway.
    QVERIFY(sendAndHangUp(m_server->port(), request));
    // With no answer to read, the new row is the only sign that the save was committed, so the
    // list is polled for up to 20 seconds. Repeating before that would test the overlap case,
    // which repeatsWhileTheFirstRuns covers.
    QVERIFY2(QTest::qWaitFor([&] { return count(list) == before + 1; }, 20000), qPrintable(QString::number(count(list) - before)));

    // The same request again, as the HTTP stack sends it: the first answer, nothing written.
    const HttpReply repeat = rawHttp(m_server->port(), request);
    QCOMPARE(repeat.status, 200);
    // The answer to the cut send was never read, so the first repeat serves as the reference and a
    // second one shows that the kept answer stays the same byte for byte.
    const HttpReply again = rawHttp(m_server->port(), request);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, repeat.body);
    QCOMPARE(count(list), before + 1);
    // The gateway answers an insert with the bare row id as text, while the REST paths answer with
    // a JSON object holding "success".
    if (path.startsWith(QLatin1String("backend/")))
        QVERIFY2(repeat.body.trimmed().toLongLong() > 0, repeat.body.constData());
    else
        QCOMPARE(repeat.object().value("success").toBool(), true);
    if (list == QLatin1String("api/clients")) {
        // The kept answer names the one row there is.
        const qint64 id = path.startsWith(QLatin1String("backend/")) ? repeat.body.trimmed().toLongLong()
                                                                     : repeat.object().value("id").toInteger();
        // The cut save added the latest client, so its row has the highest id in the list. An
        // answer with any other id would point to a row this save didn't make.
        qint64 newest = 0;
        for (const QJsonValue &row : m_server->get(QStringLiteral("api/clients?dataid=") + demo).array())
            newest = std::max(newest, row.toObject().value("id").toInteger());
        QCOMPARE(newest, id);
    }

    // A new action (a new key) is a new save (a worker with a badge of its own).
    if (path == QLatin1String("api/labours"))
        body = json({{"badge_no", "LB-CUT-2"}, {"first_name", "Cut"}, {"last_name", "Line"}});
    if (path != QLatin1String("api/deployments")) { // the worker is deployed by now
        QCOMPARE(rawHttp(m_server->port(), save(path, body, newKey())).status, 200);
        // With 5 rows at the start, the cut save makes 6, the two repeats leave 6, and the new key
        // makes 7. Except for the worker, the body is unchanged, so the key alone makes it a new
        // save.
        QCOMPARE(count(list), before + 2);
    }
}

void ServerIdempotencyTest::gatewayInsertAfterALostRestSave()
{
    // The client's path when a REST save gets no answer at all: the gateway
    // insert of the same record, under the same key.
    const QString clients = QStringLiteral("api/clients");
    const qsizetype before = count(clients);
    const QString key = newKey();
    QVERIFY(sendAndHangUp(m_server->port(), save(clients, json({{"company_name", "Cut Line Contracting"}}), key)));
    QVERIFY(QTest::qWaitFor([&] { return count(clients) == before + 1; }, 20000));
    // Path, content type and body all differ from the REST save, yet the key must still lead to
    // its answer, given in the gateway's form as a bare id.
    const HttpReply insert = rawHttp(m_server->port(), save(QStringLiteral("backend/getdatasid.php"),
                                                            "coder=" + QUrl::toPercentEncoding(clientInsert), key));
    QCOMPARE(insert.status, 200);
    qint64 newest = 0;
    for (const QJsonValue &row : m_server->get(clients + QStringLiteral("?dataid=") + demo).array())
        newest = std::max(newest, row.toObject().value("id").toInteger());
    // The id must be that of the row the REST save wrote, which is the newest client.
    QCOMPARE(insert.body.trimmed().toLongLong(), newest);
    QCOMPARE(count(clients), before + 1);
    // A worker insert under a client save's key is another save: refused, nothing written.
    const qsizetype workers = count(QStringLiteral("api/labours"));
    const QString workerInsert = QStringLiteral(
        "INSERT INTO `cmdemo_labours` (badge_no, first_name, last_name, nationality, trade_name, skill_level, mobile, passport_no, "
        "passport_expiry, national_id, id_expiry, visa_status, visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, "
        "status, notes) VALUES ('', 'Key', 'Reuse', '', '', '', '', '', '', '', '', '', '', 0, 0, '', 'Available', '')");
    // The key is bound to a client save by now. This insert goes to another table, so it can't be
    // given the kept answer and must not run either.
    QCOMPARE(rawHttp(m_server->port(), save(QStringLiteral("backend/getdatasid.php"), "coder=" + QUrl::toPercentEncoding(workerInsert), key))
                 .status, 422);
    QCOMPARE(count(QStringLiteral("api/labours")), workers);
}

void ServerIdempotencyTest::repeatsWhileTheFirstRuns()
{
    // Several copies at once: one runs, the others wait for its answer.
    const qsizetype before = count(QStringLiteral("api/labours"));
    // Built once, so all six posts carry the same key and body.
    const RawRequest request = save(QStringLiteral("api/labours"), json({{"first_name", "Same"}, {"last_name", "Moment"}}), newKey());
    QList<QNetworkReply *> replies;
    // A reply belongs to the manager that made it, so the managers must live until the answers are
    // read. A manager for each copy also gives each its own connection, so the copies don't queue
    // behind one another on the client side.
    QList<std::shared_ptr<QNetworkAccessManager>> managers;
    for (int i = 0; i < 6; ++i) {
        managers.append(std::make_shared<QNetworkAccessManager>());
        QNetworkRequest post(m_server->url(request.path));
        for (const auto &[name, value] : request.headers)
            post.setRawHeader(name, value);
        replies.append(managers.last()->post(post, request.body));
    }
    // qWaitFor keeps the event loop running, which the replies need to make progress. All six must
    // finish before any body is read.
    QVERIFY(QTest::qWaitFor([&] { return std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); }); },
                            60000));
    // Equal bodies fall together in the set, so a size of 1 means all six copies got the same
    // answer, including the id of the one row.
    QSet<QByteArray> answers;
    for (QNetworkReply *reply : replies) {
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        answers.insert(reply->readAll());
    }
    QCOMPARE(answers.size(), 1);
    QCOMPARE(count(QStringLiteral("api/labours")), before + 1);
}

void ServerIdempotencyTest::keyRules()
{
    const QString path = QStringLiteral("api/clients");
    const qsizetype before = count(path);
    // A key is 1 to 255 visible ASCII characters.
    for (const QByteArray &bad : {QByteArray(256, 'k'), QByteArray("two words"), QByteArray("kéy")}) {
        // The key is left empty here and the raw header added afterwards, so the bytes go out
        // exactly as listed. The three cases are one character over the limit, a space inside, and
        // bytes outside ASCII.
        RawRequest request = save(path, json({{"company_name", "Bad Key LLC"}}), {});
        request.headers.append({"Idempotency-Key", bad});
        const HttpReply reply = rawHttp(m_server->port(), request);
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.error().contains("Idempotency-Key"), qPrintable(reply.error()));
    }
    QCOMPARE(count(path), before);

    // A refused save keeps nothing under its key: the same key then runs again.
    const QString key = newKey();
    // The body has no company_name, so the save is refused with 400.
    QCOMPARE(rawHttp(m_server->port(), save(path, json({{"city", "Sur"}}), key)).status, 400);
    QCOMPARE(rawHttp(m_server->port(), save(path, json({{"city", "Sur"}}), key)).status, 400);
    // A different body under the same key is accepted here, though it gets 422 a few lines below.
    // The difference shows that the two refusals left the key unbound.
    const HttpReply saved = rawHttp(m_server->port(), save(path, json({{"company_name", "Second Try LLC"}}), key));
    QCOMPARE(saved.status, 200);
    QCOMPARE(count(path), before + 1);
    // The key now belongs to that save: another body under it is refused and writes nothing.
    const HttpReply other = rawHttp(m_server->port(), save(path, json({{"company_name", "Other Body LLC"}}), key));
    QCOMPARE(other.status, 422);
    QVERIFY2(other.error().contains("different request"), qPrintable(other.error()));
    // The same body sent to another path is a different request too, so the path counts as well as
    // the body.
    const HttpReply otherAddress = rawHttp(m_server->port(), save(QStringLiteral("api/labours"), json({{"company_name", "Second Try LLC"}}), key));
    QCOMPARE(otherAddress.status, 422);
    QCOMPARE(count(path), before + 1);
    // Without a key a save simply runs (every time).
    QCOMPARE(rawHttp(m_server->port(), save(path, json({{"company_name", "No Key LLC"}}), {})).status, 200);
    QCOMPARE(rawHttp(m_server->port(), save(path, json({{"company_name", "No Key LLC"}}), {})).status, 200);
    // The three rows are Second Try LLC and the two identical No Key LLC saves. The refused
    // requests added none.
    QCOMPARE(count(path), before + 3);
}

void ServerIdempotencyTest::keysBelongToOneCompany()
{
    const Registration other = m_server->registerCompany();
    QVERIFY(other.ok());
    const QString key = newKey();
    const QByteArray body = json({{"company_name", "Shared Key Trading"}});
    const HttpReply mine = rawHttp(m_server->port(), save(QStringLiteral("api/clients"), body, key));
    QCOMPARE(mine.status, 200);
    // The same key in another company is that company's own save, never the first answer.
    const HttpReply theirs = rawHttp(m_server->port(), save(QStringLiteral("api/clients"), body, key, other.dataId));
    QCOMPARE(theirs.status, 200);
    // Both companies send the same key and body, so an equal id would mean the second got the
    // first one's kept answer.
    QVERIFY(theirs.object().value("id").toInteger() != mine.object().value("id").toInteger());
    // The company was registered just above, so this save is its only client.
    QCOMPARE(count(QStringLiteral("api/clients"), other.dataId), 1);
    // And a request without that company's session learns nothing of it.
    RawRequest foreign = save(QStringLiteral("api/clients"), body, key, other.dataId);
    // save() has put in the other company's token. It is taken out first so that the request
    // carries one Authorization header, with the demo session, while x-dataid still names the
    // other company.
    foreign.headers.removeIf([](const auto &header) { return header.first == "Authorization"; });
    foreign.headers.append({"Authorization", "Bearer " + m_server->tokenFor(demo).toUtf8()});
    // The key already has a kept answer in that company, so 401 shows that the session is checked
    // before any kept answer is given out.
    QCOMPARE(rawHttp(m_server->port(), foreign).status, 401);
}

void ServerIdempotencyTest::keptForADay()
{
    const QString key = newKey();
    const RawRequest request = save(QStringLiteral("api/clients"), json({{"company_name", "Day Old LLC"}}), key);
    const qsizetype before = count(QStringLiteral("api/clients"));
    QCOMPARE(rawHttp(m_server->port(), request).status, 200);
    // 23 hours later the key still answers.
    QVERIFY(runSql(QStringLiteral("UPDATE idempotency_keys SET created_at = created_at - %1 WHERE idem_key = '%2'").arg(23 * 3600).arg(key)));
    QCOMPARE(rawHttp(m_server->port(), request).status, 200);
    QCOMPARE(count(QStringLiteral("api/clients")), before + 1);
    // After a day it is forgotten: the same request is a new save.
    QVERIFY(runSql(QStringLiteral("UPDATE idempotency_keys SET created_at = created_at - %1 WHERE idem_key = '%2'").arg(2 * 3600).arg(key)));
    const HttpReply late = rawHttp(m_server->port(), request);
    QCOMPARE(late.status, 200);
    // One row is from the first save and one from the late request. The repeat at 23 hours added
    // none.
    QCOMPARE(count(QStringLiteral("api/clients")), before + 2);
}

// The .moc file included below holds the meta-object code that Q_OBJECT needs, as the class is
// defined in this .cpp and not in a header.
CREWMARK_TEST_GUILESS_MAIN(ServerIdempotencyTest)
#include "tst_server_idempotency.moc"
