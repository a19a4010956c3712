// The card lists of the visa radar and the dashboard's visa alerts with 20,000
// cards: the time from the loaded list to the first frame drawn (model reset,
// layout of every entry, the visible cards painted), and the heap the list
// takes on top of the loaded records, beside the same for an empty list.
//
//   bench_card_lists --benchmark_counters_tabular=true
//
// Time: the wall time from the loaded list to the first frame; cpuMs: this
// thread's processor time for the same steps (last iteration). listMB: heap
// in use after the first frame less before the list was made (the frame's
// image left out); recordsMB: the loaded records themselves, for scale.

#include "models/labour.h"
#include "screens/workforce/dashboard_alerts_model.h"
#include "screens/workforce/visaradar_list_model.h"
#include "ui/card_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

namespace {

// This thread's processor time, in milliseconds: on a shared machine the wall
// time also counts other programs' turns.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Bytes the heap holds in use right now (small blocks and mapped large ones).
double heapMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

QList<Labour> workers(int count)
{
    static const char *trades[] = {"Certified Electrician", "Structural Welder (6G)", "Finishing Carpenter",
                                   "Mason / Plasterer", "Steel Fixer", "General Construction Helper"};
    static const char *nations[] = {"India", "Pakistan", "Nepal", "Bangladesh", "Philippines", "Sri Lanka"};
    QList<Labour> out;
    out.reserve(count);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        Labour l;
        l.id = i + 1;
        l.badge_no = QStringLiteral("LB-%1").arg(100000 + i);
        l.first_name = QStringLiteral("Worker%1").arg(i);
        l.last_name = QStringLiteral("Family%1").arg(i % 977);
        l.trade_name = QString::fromLatin1(trades[i % 6]);
        l.nationality = QString::fromLatin1(nations[i % 6]);
        l.passport_no = QStringLiteral("P%1").arg(5000000 + i);
        l.camp_location = QStringLiteral("Camp Al-Mabeela");
        // Every band: -10 .. 89 days from today.
        l.visa_expiry = today.addDays(i % 100 - 10).toString(Qt::ISODate);
        out.append(l);
    }
    return out;
}

QList<VisaAlert> alerts(int count)
{
    QList<VisaAlert> out;
    out.reserve(count);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("LB-%1").arg(100000 + i), QStringLiteral("Worker%1").arg(i),
                    QStringLiteral("Family%1").arg(i % 977), QStringLiteral("Steel Fixer"),
                    today.addDays(i % 60).toString(Qt::ISODate), QStringLiteral("Available")});
    return out;
}

// The visa radar's list at 1280 x 720: from the loaded workers to the first frame.
void BM_VisaRadarCardList(benchmark::State &state)
{
    const int count = int(state.range(0));
    const double beforeRecords = heapMB();
    const QList<Labour> loaded = workers(count);
    const double recordsMB = heapMB() - beforeRecords;
    double listMB = 0;
    double cardsCpuMs = 0;
    int shownRows = 0;
    for (auto _ : state) {
        const double before = heapMB();
        auto *model = new VisaRadarListModel([] { return QDateTime::currentDateTime(); });
        auto *list = new CardList;
        list->setModel(model);
        list->resize(1280, 720);
        list->show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;  // from here: what the cards themselves cost
        timer.start();
        const double cpuStart = threadCpuMs();
        model->reset(loaded);
        QCoreApplication::processEvents();
        QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        list->viewport()->render(&frame);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cardsCpuMs = threadCpuMs() - cpuStart;
        listMB = heapMB() - before - double(frame.sizeInBytes()) / (1024.0 * 1024.0);
        shownRows = model->rowCount();
        delete list;
        delete model;
    }
    state.counters["cards"] = count;
    state.counters["rows"] = shownRows;
    state.counters["listMB"] = listMB;
    state.counters["recordsMB"] = recordsMB;
    state.counters["cpuMs"] = cardsCpuMs;
}
BENCHMARK(BM_VisaRadarCardList)->Arg(0)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The dashboard's visa alerts inside the page that scrolls as a whole.
void BM_DashboardAlertList(benchmark::State &state)
{
    const int count = int(state.range(0));
    const double beforeRecords = heapMB();
    const QList<VisaAlert> loaded = alerts(count);
    const double recordsMB = heapMB() - beforeRecords;
    double listMB = 0;
    double cardsCpuMs = 0;
    for (auto _ : state) {
        const double before = heapMB();
        auto *model = new DashboardAlertsModel;
        auto *page = new QScrollArea;
        page->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *list = new CardList(content);
        list->setFitToContents(true);
        list->setModel(model);
        column->addWidget(list);
        page->setWidget(content);
        page->resize(1280, 720);
        page->show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;  // from here: what the cards themselves cost
        timer.start();
        const double cpuStart = threadCpuMs();
        model->reset(loaded);
        QCoreApplication::processEvents();
        QImage frame(page->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        page->viewport()->render(&frame);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cardsCpuMs = threadCpuMs() - cpuStart;
        listMB = heapMB() - before - double(frame.sizeInBytes()) / (1024.0 * 1024.0);
        delete page;
        delete model;
    }
    state.counters["cards"] = count;
    state.counters["listMB"] = listMB;
    state.counters["recordsMB"] = recordsMB;
    state.counters["cpuMs"] = cardsCpuMs;
}
BENCHMARK(BM_DashboardAlertList)->Arg(0)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
