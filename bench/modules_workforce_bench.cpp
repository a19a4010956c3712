// The workforce register with 100,000 workers: one keystroke's re-filter in
// the table model, the load into the model, and scrolling the table by a page
// with the visible rows drawn.

#include "session/global.h"
#include "models/labour.h"
#include "screens/workforce/labours_filter.h"
#include "screens/workforce/labours_screen.h"
#include "ui/record_table.h"
#include "ui/record_table_model.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWorkers = 100000;

const std::vector<ListedLabour> &workers()
{
    static const std::vector<ListedLabour> list = [] {
        static const char *firsts[] = {"Ravi", "Aslam", "John", "Tom", "Sam", "Ana", "Omar", "Nabil", "Yusuf", "Karim"};
        static const char *lasts[] = {"Kumar", "Khan", "Sindh", "Lee", "Roe", "Cruz", "Said", "Qadri", "Talib", "Das"};
        static const char *trades[] = {"Certified Electrician", "Structural Welder (6G)", "Finishing Carpenter",
                                       "Mason / Plasterer", "Steel Fixer", "General Construction Helper",
                                       "Heavy Equipment Operator", "HVAC Technician"};
        static const char *nations[] = {"India", "Pakistan", "Nepal", "Bangladesh", "Philippines", "Sri Lanka"};
        static const char *statuses[] = {"Deployed", "Available", "On Leave", "Deployed", "Inactive"};
        std::vector<ListedLabour> out;
        out.reserve(kWorkers);
        const QDate base(2026, 1, 1);
        for (int i = 0; i < kWorkers; ++i) {
            Labour l;
            l.id = i + 1;
            l.badge_no = QStringLiteral("LB-%1").arg(1001 + i);
            l.first_name = QString::fromLatin1(firsts[i % 10]) + QString::number(i % 97);
            l.last_name = QString::fromLatin1(lasts[(i / 10) % 10]);
            l.trade_name = QString::fromLatin1(trades[i % 8]);
            l.nationality = QString::fromLatin1(nations[i % 6]);
            l.status = QString::fromLatin1(statuses[i % 5]);
            l.visa_expiry = base.addDays(i % 900).toString(Qt::ISODate);
            l.camp_location = QStringLiteral("Camp %1").arg(i % 12);
            out.push_back(ListedLabour::of(std::move(l)));
        }
        return out;
    }();
    return list;
}

RecordTableModel<ListedLabour> *loadedModel()
{
    static RecordTableModel<ListedLabour> *model = [] {
        auto *m = new RecordTableModel<ListedLabour>(LaboursScreen::columns([] { return QDateTime::currentDateTime(); }));
        m->reset(workers());
        return m;
    }();
    return model;
}

// One keystroke: the search text changes and the model keeps the rows that pass.
void BM_WorkforceKeystrokeRefilter(benchmark::State &state, const char *search, const char *status)
{
    RecordTableModel<ListedLabour> *model = loadedModel();
    const LaboursFilter filter{QString::fromUtf8(search), QString::fromUtf8(status)};
    for (auto _ : state) {
        model->setFilter([filter](const ListedLabour &w) { return filter.accepts(w); });
        benchmark::DoNotOptimize(model->rowCount());
    }
    state.counters["shown"] = model->rowCount();
}
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, one_letter_a, "a", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, ravi, "ravi", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, ind_mixed_case, "InD", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, no_match, "zzzz", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, deployed_only, "", "Deployed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystrokeRefilter, cleared, "", "All")->Unit(benchmark::kMillisecond);

// A load: every worker's search texts lower-cased and one model reset.
void BM_WorkforceLoadIntoModel(benchmark::State &state)
{
    std::vector<Labour> plain;
    plain.reserve(kWorkers);
    for (const ListedLabour &w : workers())
        plain.push_back(w.labour);
    RecordTableModel<ListedLabour> model(LaboursScreen::columns([] { return QDateTime::currentDateTime(); }));
    for (auto _ : state) {
        std::vector<ListedLabour> listed;
        listed.reserve(plain.size());
        for (const Labour &l : plain)
            listed.push_back(ListedLabour::of(l));
        model.reset(std::move(listed));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_WorkforceLoadIntoModel)->Unit(benchmark::kMillisecond);

// Scrolling the table one page and drawing the rows that come into view.
void BM_WorkforceScrollPage(benchmark::State &state)
{
    RecordTableModel<ListedLabour> *model = loadedModel();
    model->setFilter({});
    RecordTable table;
    table.setModel(model);
    table.resize(1200, 640);
    table.show();
    QScrollBar *bar = table.verticalScrollBar();
    const int page = bar->pageStep();
    QImage frame(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int position = 0;
    for (auto _ : state) {
        position += page;
        if (position > bar->maximum())
            position = 0;
        bar->setValue(position);
        table.viewport()->render(&frame);  // every visible row and cell drawn
    }
    state.counters["visibleRows"] = table.rowAt(table.viewport()->height() - 1) - table.rowAt(0) + 1;
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_WorkforceScrollPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    global::currencyCode = QStringLiteral("OMR");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
