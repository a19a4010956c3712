// crewmark-server answering collection reads for an agency of 100,000 workers:
// the REST list made afresh (a server that keeps no replies), kept (unchanged
// data), right after a write, and in gzip form; the gateway select (the
// client's fallback) and the dashboard summary. The server runs as its own
// process on SQLite; the rows are written straight into its database file
// before it starts.

#include "server_process.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>

namespace {

constexpr int workerCount = 100000;

struct Fixture {
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ServerProcess> uncached; // the same database, no replies kept
    QString dataId;
    QString token; // the owner's session (kept in the database across the restart)
    QString error;
};

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture made;
        made.server = std::make_unique<ServerProcess>();
        if (!made.server->isRunning()) {
            made.error = made.server->failure();
            return made;
        }
        const Registration company = made.server->registerCompany();
        made.dataId = company.dataId;
        made.token = company.token;
        made.server->stop();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            db.setDatabaseName(made.server->databaseFile());
            db.open();
            QSqlQuery id(db);
            id.exec(QStringLiteral("SELECT id FROM companies WHERE data_id = '%1'").arg(made.dataId));
            id.next();
            const qint64 company = id.value(0).toLongLong();
            id.finish();
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO labours (company_id, badge_no, first_name, last_name, nationality, trade_name, passport_no, "
                "visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const char *statuses[] = {"Deployed", "Available", "On Leave"};
            for (int i = 0; i < workerCount; ++i) {
                insert.addBindValue(company);
                insert.addBindValue(QStringLiteral("LB-%1").arg(100000 + i));
                insert.addBindValue(QStringLiteral("Worker%1").arg(i));
                insert.addBindValue(QStringLiteral("Family%1").arg(i % 977));
                insert.addBindValue(QStringLiteral("India"));
                insert.addBindValue(QStringLiteral("Steel Fixer"));
                insert.addBindValue(QStringLiteral("P%1").arg(5000000 + i));
                insert.addBindValue(QStringLiteral("2027-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
                insert.addBindValue(1.7);
                insert.addBindValue(3.5);
                insert.addBindValue(QStringLiteral("Camp Al-Mabeela"));
                insert.addBindValue(QString::fromLatin1(statuses[i % 3]));
                insert.exec();
            }
            // As every write does: the company's data version moves on.
            QSqlQuery version(db);
            version.prepare(QStringLiteral("UPDATE companies SET data_version = data_version + 1 WHERE id = ?"));
            version.addBindValue(company);
            version.exec();
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
        if (!made.server->restart()) {
            made.error = made.server->failure();
            return made;
        }
        made.uncached = made.server->another({QStringLiteral("--reply-cache-mb"), QStringLiteral("0")});
        if (!made.uncached->isRunning())
            made.error = made.uncached->failure();
        return made;
    }();
    return f;
}

// Between timed requests (not timed): a write to the company's data.
using Between = std::function<bool(httplib::Client &)>;

void fetch(benchmark::State &state, const std::function<httplib::Result(httplib::Client &)> &request, bool uncached = false,
           const httplib::Headers &extra = {}, const Between &between = {})
{
    Fixture &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    httplib::Client client("127.0.0.1", (uncached ? f.uncached : f.server)->port());
    client.set_read_timeout(60, 0);
    httplib::Headers headers{{"Authorization", "Bearer " + f.token.toStdString()}};
    headers.insert(extra.begin(), extra.end());
    client.set_default_headers(headers);
    size_t bytes = 0;
    for (auto _ : state) {
        if (between) {
            state.PauseTiming();
            const bool wrote = between(client);
            state.ResumeTiming();
            if (!wrote) {
                state.SkipWithError("write failed");
                return;
            }
        }
        const auto result = request(client);
        if (!result || result->status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        bytes += result->body.size();
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["rows"] = workerCount;
}

httplib::Result restWorkers(httplib::Client &c)
{
    return c.Get(("/api/labours?dataid=" + fixture().dataId).toStdString());
}

// Made afresh on every read: a server started with --reply-cache-mb 0.
void BM_RestWorkersCold(benchmark::State &state)
{
    fetch(state, restWorkers, true);
}

// Nothing changed since the last read: the kept reply.
void BM_RestWorkersKept(benchmark::State &state)
{
    fetch(state, restWorkers);
}

// A worker's notes saved before each read: the list is made afresh and kept.
void BM_RestWorkersAfterWrite(benchmark::State &state)
{
    int n = 0;
    fetch(state, restWorkers, false, {}, [&n](httplib::Client &c) {
        const std::string body = "{\"id\": 1, \"notes\": \"edit " + std::to_string(++n) + "\"}";
        const auto result = c.Post("/api/labours", httplib::Headers{{"x-dataid", fixture().dataId.toStdString()}}, body,
                                   "application/json");
        return result && result->status == 200;
    });
}

// The same after a write, for a client that takes gzip: made, compressed once and kept.
void BM_RestWorkersAfterWriteGzip(benchmark::State &state)
{
    int n = 0;
    fetch(state, restWorkers, false, {{"Accept-Encoding", "gzip"}}, [&n](httplib::Client &c) {
        const std::string body = "{\"id\": 2, \"notes\": \"edit " + std::to_string(++n) + "\"}";
        const auto result = c.Post("/api/labours", httplib::Headers{{"x-dataid", fixture().dataId.toStdString()}}, body,
                                   "application/json");
        return result && result->status == 200;
    });
}

void BM_GatewayWorkers(benchmark::State &state)
{
    fetch(state, [](httplib::Client &c) {
        const std::string statement = "SELECT * FROM `" + fixture().dataId.toStdString() + "labours` ORDER BY id DESC";
        return c.Post("/backend/getdata.php", httplib::Params{{"coder", statement}});
    });
}

void BM_DashboardSummary(benchmark::State &state)
{
    fetch(state, [](httplib::Client &c) { return c.Get(("/api/dashboard/summary?dataid=" + fixture().dataId).toStdString()); });
}

BENCHMARK(BM_RestWorkersCold)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RestWorkersKept)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RestWorkersAfterWrite)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RestWorkersAfterWriteGzip)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GatewayWorkers)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DashboardSummary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("CREWMARK_BIN_DIR"))
        qputenv("CREWMARK_BIN_DIR", QCoreApplication::applicationDirPath().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().uncached.reset();
    fixture().server.reset();
    return 0;
}
