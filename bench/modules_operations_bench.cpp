// The operations tables at scale: 100,000 timesheet entries and 20,000
// deployments. The load into the model (with the timesheet totals), and
// scrolling the table by a page with the visible rows drawn.

#include "models/deployment.h"
#include "models/timesheet.h"
#include "screens/operations/deployments_screen.h"
#include "screens/operations/timesheet_totals.h"
#include "screens/operations/timesheets_screen.h"
#include "session/global.h"
#include "ui/record_table.h"
#include "ui/record_table_model.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTimesheets = 100000;
constexpr int kDeployments = 20000;

const char *firsts[] = {"Ravi", "Aslam", "John", "Tom", "Sam", "Ana", "Omar", "Nabil", "Yusuf", "Karim"};
const char *lasts[] = {"Kumar", "Khan", "Sindh", "Lee", "Roe", "Cruz", "Said", "Qadri", "Talib", "Das"};
const char *trades[] = {"Certified Electrician", "Structural Welder (6G)", "Finishing Carpenter", "Mason / Plasterer",
                        "Steel Fixer", "General Construction Helper", "Heavy Equipment Operator", "HVAC Technician"};
const char *clients[] = {"Galfar Engineering & Contracting", "Sohar Port Builders", "Al Noor Contracting", "Bahwan Projects"};

const std::vector<Timesheet> &timesheets()
{
    static const std::vector<Timesheet> list = [] {
        std::vector<Timesheet> out;
        out.reserve(kTimesheets);
        const QDate base(2026, 1, 1);
        for (int i = 0; i < kTimesheets; ++i) {
            Timesheet t;
            t.work_date = base.addDays(i % 300).toString(Qt::ISODate);
            t.worker_name = QString::fromLatin1(firsts[i % 10]) + QLatin1Char(' ') + QString::fromLatin1(lasts[(i / 10) % 10]);
            t.badge_no = QStringLiteral("LB-%1").arg(1001 + i % 5000);
            t.trade_name = QString::fromLatin1(trades[i % 8]);
            t.client_name = QString::fromLatin1(clients[i % 4]);
            t.regular_hours = 8;
            t.overtime_hours = i % 3;
            t.hourly_billing_rate = 3.5;
            t.billing_amount = 3.5 * 8 + 4.375 * (i % 3);
            out.push_back(std::move(t));
        }
        return out;
    }();
    return list;
}

const std::vector<Deployment> &deployments()
{
    static const std::vector<Deployment> list = [] {
        std::vector<Deployment> out;
        out.reserve(kDeployments);
        for (int i = 0; i < kDeployments; ++i) {
            Deployment d;
            d.worker_name = QString::fromLatin1(firsts[i % 10]) + QLatin1Char(' ') + QString::fromLatin1(lasts[(i / 10) % 10]);
            d.badge_no = QStringLiteral("LB-%1").arg(1001 + i);
            d.trade_name = QString::fromLatin1(trades[i % 8]);
            d.client_name = QString::fromLatin1(clients[i % 4]);
            d.site_name = QStringLiteral("Site %1").arg(i % 9);
            d.start_date = QDate(2026, 1, 1).addDays(i % 300).toString(Qt::ISODate);
            d.agreed_hourly_rate = 3.5 + (i % 4) * 0.25;
            out.push_back(std::move(d));
        }
        return out;
    }();
    return list;
}

// A load: one model reset and, for the timesheets, the three totals.
void BM_TimesheetsLoadIntoModel(benchmark::State &state)
{
    RecordTableModel<Timesheet> model(TimesheetsScreen::columns());
    const std::vector<Timesheet> &loaded = timesheets(); // made before timing
    for (auto _ : state) {
        model.reset(std::vector<Timesheet>(loaded));
        benchmark::DoNotOptimize(TimesheetTotals::of(model.records()).billingAmount);
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_TimesheetsLoadIntoModel)->Unit(benchmark::kMillisecond);

void BM_DeploymentsLoadIntoModel(benchmark::State &state)
{
    RecordTableModel<Deployment> model(DeploymentsScreen::columns());
    const std::vector<Deployment> &loaded = deployments(); // made before timing
    for (auto _ : state) {
        model.reset(std::vector<Deployment>(loaded));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_DeploymentsLoadIntoModel)->Unit(benchmark::kMillisecond);

// Scrolling one page at 1280 × 720 (the table's share of it) and drawing every visible row.
template <class T>
void scrollPage(benchmark::State &state, RecordTableModel<T> *model)
{
    RecordTable table;
    table.setModel(model);
    table.resize(1002, 430);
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
        table.viewport()->render(&frame);
    }
    state.counters["visibleRows"] = table.rowAt(table.viewport()->height() - 1) - table.rowAt(0) + 1;
    state.counters["rows"] = model->rowCount();
}

void BM_TimesheetsScrollPage(benchmark::State &state)
{
    RecordTableModel<Timesheet> model(TimesheetsScreen::columns());
    model.reset(timesheets());
    scrollPage(state, &model);
}
BENCHMARK(BM_TimesheetsScrollPage)->Unit(benchmark::kMillisecond);

void BM_DeploymentsScrollPage(benchmark::State &state)
{
    RecordTableModel<Deployment> model(DeploymentsScreen::columns());
    model.reset(deployments());
    scrollPage(state, &model);
}
BENCHMARK(BM_DeploymentsScrollPage)->Unit(benchmark::kMillisecond);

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
