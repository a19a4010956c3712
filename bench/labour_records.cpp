// A collection of 100,000 workers from reply bytes to Labour records (charset
// check, simdjson walk straight into the records), beside a bare QJsonDocument
// parse of the same bytes and the document-then-fromJson way. The first is the
// work done on the thread pool when the workforce screen loads. The program
// runs with the client's heap settings. On a shared machine take the ratio of
// BM_RecordsBesideParse, which times the read and the parse in turns.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "session/global.h"
#include "models/labour.h"
#include "net/freed_memory.h"
#include "net/record_list.h"

namespace {

constexpr int kWorkers = 100'000;

// Server-like rows: numbers as numbers and as text, a null, dates.
QByteArray workersJson()
{
    QByteArray out;
    out.reserve(kWorkers * 460);
    out += '[';
    for (int i = 0; i < kWorkers; ++i) {
        if (i)
            out += ',';
        const QByteArray n = QByteArray::number(i);
        out += "{\"id\":" + n + ",\"badge_no\":\"LB-" + n
               + "\",\"first_name\":\"Worker\",\"last_name\":\"Number " + n
               + "\",\"nationality\":\"India\",\"trade_name\":\"Mason / Plasterer\",\"skill_level\":\"Skilled\","
                 "\"mobile\":\"+968 9000 " + n + "\",\"passport_no\":\"P" + n
               + "\",\"passport_expiry\":\"2029-01-31\",\"national_id\":\"N" + n
               + "\",\"id_expiry\":\"2027-06-30\",\"visa_status\":\"Valid\",\"visa_expiry\":\"2026-"
               + (i % 2 ? "10-31" : "11-15") + "\",\"hourly_cost_rate\":" + (i % 3 ? "1.75" : "\"1.5\"")
               + ",\"hourly_billing_rate\":3.5,\"camp_location\":\"Main Camp\",\"status\":\""
               + (i % 4 ? "Available" : "Deployed") + "\",\"notes\":null}";
    }
    out += ']';
    return out;
}

const QByteArray &bytes()
{
    static const QByteArray data = workersJson();
    return data;
}

void BM_BareJsonParse(benchmark::State &state)
{
    const QByteArray &data = bytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(data);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kWorkers);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BytesToLabourRecords(benchmark::State &state)
{
    const QByteArray &data = bytes();
    for (auto _ : state) {
        auto records = net::recordsFromJsonBody<Labour>(data, "application/json");
        if (!records || records->size() != kWorkers)
            state.SkipWithError("the workers did not read");
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kWorkers);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_BytesToLabourRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two above taken in turns within each iteration, so that both see the
// machine in the same state (a shared machine's speed changes from second to
// second): the figure is the ratio of their summed times. The order
// alternates, so neither always runs on the caches the other left.
void BM_RecordsBesideParse(benchmark::State &state)
{
    const QByteArray &data = bytes();
    auto seconds = [](auto &&work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e9;
    };
    auto parse = [&] {
        QJsonDocument doc = QJsonDocument::fromJson(data);
        benchmark::DoNotOptimize(doc);
    };
    bool read = true;
    auto records = [&] {
        auto list = net::recordsFromJsonBody<Labour>(data, "application/json");
        read = read && list && list->size() == kWorkers;
        benchmark::DoNotOptimize(list);
    };
    double parseSeconds = 0, recordsSeconds = 0;
    bool recordsFirst = false;
    for (auto _ : state) {
        double p = 0, r = 0;
        if (recordsFirst) {
            r = seconds(records);
            p = seconds(parse);
        } else {
            p = seconds(parse);
            r = seconds(records);
        }
        recordsFirst = !recordsFirst;
        parseSeconds += p;
        recordsSeconds += r;
        state.SetIterationTime(r);
    }
    if (!read)
        state.SkipWithError("the workers did not read");
    state.counters["parse_ms"] = benchmark::Counter(parseSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["records_ms"] = benchmark::Counter(recordsSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = parseSeconds > 0 ? recordsSeconds / parseSeconds : 0;
}
BENCHMARK(BM_RecordsBesideParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The way the records were read before: a QJsonDocument of the whole reply,
// its rows, then each record's fromJson (still the path of gateway rows).
void BM_BytesToLabourRecordsViaDocument(benchmark::State &state)
{
    const QByteArray &data = bytes();
    for (auto _ : state) {
        const std::optional<QList<QJsonObject>> rows = net::rowsFromJsonBody(data, "application/json");
        QList<Labour> records = net::recordsFromRows<Labour>(*rows);
        if (records.size() != kWorkers)
            state.SkipWithError("the workers did not read");
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kWorkers);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_BytesToLabourRecordsViaDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes announced without a charset by a non-JSON type: decoded as
// Latin-1 and encoded again before parsing (the slow path of the decoder).
void BM_BytesToLabourRecordsLatin1(benchmark::State &state)
{
    const QByteArray &data = bytes();
    for (auto _ : state) {
        auto records = net::recordsFromJsonBody<Labour>(data, "text/html; charset=iso-8859-1");
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kWorkers);
}
BENCHMARK(BM_BytesToLabourRecordsLatin1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ApiService::getLabours against a local HTTP server (on its own thread) that
// answers the 100,000 workers: the whole call, and the longest time the
// calling (UI) thread went without running its event loop meanwhile.
void BM_GetLaboursUiThread(benchmark::State &state)
{
    httplib::Server server;
    // Serve the bytes as they are: without this the library would compress
    // 45 MB for a client that accepts gzip, and measure that instead.
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const std::string body = bytes().toStdString();
    server.Get("/api/labours", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(body, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    global::serverUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    global::dataId = QStringLiteral("cmbench_");

    // Wall time between passes of the event loop includes the time the
    // thread waited for a core on a loaded machine; the thread's own CPU time
    // between passes is the work that held the loop up.
    auto threadCpuNs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    };
    qint64 longestStallNs = 0, longestCpuNs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceLastTick;
        sinceLastTick.start();
        qint64 lastCpu = threadCpuNs();
        qint64 longest = 0, longestCpu = 0;
        QTimer ticker;
        ticker.setInterval(0);   // fires on every pass of the event loop
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceLastTick.nsecsElapsed());
            sinceLastTick.restart();
            const qint64 cpu = threadCpuNs();
            longestCpu = std::max(longestCpu, cpu - lastCpu);
            lastCpu = cpu;
        });
        ticker.start();
        const QList<Labour> workers = QCoro::waitFor(ApiService::getLabours()).value;
        ticker.stop();
        if (workers.size() != kWorkers)
            state.SkipWithError("the workers did not load");
        longestStallNs = std::max(longestStallNs, longest);
        longestCpuNs = std::max(longestCpuNs, longestCpu);
    }
    state.counters["ui_longest_gap_ms"] = double(longestStallNs) / 1e6;
    state.counters["ui_longest_busy_cpu_ms"] = double(longestCpuNs) / 1e6;
    state.SetItemsProcessed(state.iterations() * kWorkers);
    server.stop();
    serving.join();
}
BENCHMARK(BM_GetLaboursUiThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The client's heap settings (net/freed_memory.cpp) hold here too.
    net::returnFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
