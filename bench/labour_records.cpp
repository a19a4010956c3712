// A collection of 100,000 workers from reply bytes to Labour records (charset
// check, JSON parse, shape check, readers), beside a bare JSON parse of the
// same bytes. The first is the work done on the thread pool when the workforce
// screen loads; the difference is the cost of the readers and checks.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>

#include "models/labour.h"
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

} // namespace

BENCHMARK_MAIN();
