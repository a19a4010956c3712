// The workforce register with 100,000 workers, on the real screen against a
// local HTTP server that answers the list as crewmark-server does:
//   - one keystroke in the search field: the search, the model update, the
//     header's "Tracking N of M" and the table's visible rows drawn;
//   - opening the screen until the table is shown and idle: the client's own
//     share of "Workforce clicked" (reply transport on the loopback, reading,
//     search index, model, first frame), the server's work being a ready body;
//   - the search over the index alone, and scrolling by a page.

#include "models/labour.h"
#include "screens/workforce/labour_search_index.h"
#include "screens/workforce/labours_filter.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "screens/workforce/visaradar_screen.h"
#include "session/global.h"
#include "ui/record_table.h"
#include "ui/record_table_model.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kWorkers = 100000;

std::vector<Labour> makeWorkers()
{
    static const char *firsts[] = {"Ravi", "Aslam", "John", "Tom", "Sam", "Ana", "Omar", "Nabil", "Yusuf", "Karim"};
    static const char *lasts[] = {"Kumar", "Khan", "Sindh", "Lee", "Roe", "Cruz", "Said", "Qadri", "Talib", "Das"};
    static const char *trades[] = {"Certified Electrician", "Structural Welder (6G)", "Finishing Carpenter",
                                   "Mason / Plasterer", "Steel Fixer", "General Construction Helper",
                                   "Heavy Equipment Operator", "HVAC Technician"};
    static const char *nations[] = {"India", "Pakistan", "Nepal", "Bangladesh", "Philippines", "Sri Lanka"};
    static const char *statuses[] = {"Deployed", "Available", "On Leave", "Deployed", "Inactive"};
    std::vector<Labour> out;
    out.reserve(kWorkers);
    // Visas from 10 days past to 240 days ahead: some 28 % due within 60 days.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < kWorkers; ++i) {
        Labour l;
        l.id = kWorkers - i;
        l.badge_no = QStringLiteral("LB-%1").arg(1001 + i);
        l.first_name = QString::fromLatin1(firsts[i % 10]) + QString::number(i % 97);
        l.last_name = QString::fromLatin1(lasts[(i / 10) % 10]);
        l.trade_name = QString::fromLatin1(trades[i % 8]);
        l.nationality = QString::fromLatin1(nations[i % 6]);
        l.status = QString::fromLatin1(statuses[i % 5]);
        l.mobile = QStringLiteral("+968 9%1").arg(i, 7, 10, QLatin1Char('0'));
        l.passport_no = QStringLiteral("P%1").arg(i);
        l.visa_expiry = today.addDays(i % 250 - 10).toString(Qt::ISODate);
        l.camp_location = QStringLiteral("Camp %1").arg(i % 12);
        out.push_back(std::move(l));
    }
    return out;
}

const std::vector<Labour> &workers()
{
    static const std::vector<Labour> list = makeWorkers();
    return list;
}

// The list as the server sends it.
std::string workersBody()
{
    QByteArray out = "[";
    for (const Labour &l : makeWorkers()) {
        if (out.size() > 1)
            out += ',';
        out += l.toJson().toJson();
    }
    out += ']';
    return out.toStdString();
}

// The dashboard's summary for the same agency: its visas due within 60 days.
std::string summaryBody()
{
    QJsonArray expiring;
    const QDate today = QDate::currentDate();
    int deployed = 0, available = 0;
    for (const Labour &l : makeWorkers()) {
        deployed += l.status == u"Deployed";
        available += l.status == u"Available";
        const QDate expiry = QDate::fromString(l.visa_expiry, Qt::ISODate);
        if (today.daysTo(expiry) <= 60)
            expiring.append(QJsonObject{{"badge_no", l.badge_no}, {"first_name", l.first_name},
                                        {"last_name", l.last_name}, {"trade_name", l.trade_name},
                                        {"visa_expiry", l.visa_expiry}, {"status", l.status}});
    }
    const QJsonObject summary{{"totalLabours", kWorkers}, {"deployedLabours", deployed},
                              {"availableLabours", available}, {"benchUtilizationRate", deployed * 100 / kWorkers},
                              {"totalClients", 40}, {"receivables", 12050.0}, {"monthlyBilling", 12050.0},
                              {"monthlyWages", 3117.2}, {"netMargin", 8932.8},
                              {"expiringVisasCount", int(expiring.size())}, {"expiringVisas", expiring}};
    return QJsonDocument(summary).toJson(QJsonDocument::Compact).toStdString();
}

// The server side, in a process of its own (this program started with
// --serve), so that the client's memory is the client's alone: answers
// GET /api/labours and /api/dashboard/summary, prints its port, serves until killed.
int serve()
{
    const std::string workers = workersBody();
    const std::string summary = summaryBody();
    httplib::Server server;
    // The bytes as they are, not compressed for a client that accepts gzip.
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/api/labours", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(workers, "application/json");
    });
    server.Get("/api/dashboard/summary", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(summary, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}

// The server process, started once and killed when the benchmarks end.
class ListServer {
public:
    ListServer()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
        m_process.waitForReadyRead(120000);
        const int port = m_process.readLine().trimmed().toInt();
        global::serverUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        global::dataId = QStringLiteral("cmbench_");
    }
    ~ListServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

ListServer &server()
{
    static ListServer s;
    return s;
}

bool waitUntilLoaded(LaboursScreen &screen)
{
    QElapsedTimer clock;
    clock.start();
    while (screen.loading() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !screen.loading();
}

// The frame a user sees: the whole screen drawn.
void drawFrame(QWidget &screen, QImage &frame)
{
    screen.render(&frame);
}

std::unique_ptr<LaboursScreen> openScreen()
{
    server();
    auto screen = std::make_unique<LaboursScreen>();
    screen->resize(1280, 720);
    screen->show();
    return screen;
}

// The process's resident memory now and at its peak (kB), from /proc.
std::pair<double, double> residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double now = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::stod(line.substr(6));
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6));
    }
    return {now, peak};
}

template<typename Screen>
bool showUntilLoaded(QImage &frame)
{
    Screen screen;
    screen.resize(1280, 720);
    screen.show();
    QElapsedTimer clock;
    clock.start();
    while (screen.loading() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    screen.render(&frame);
    return !screen.loading();
}

// The client's peak memory at 100,000 workers when the dashboard, the
// workforce register and the visa radar are opened in turn (as the shell
// does: each screen made anew, the one before it gone). Run first, in a
// process that holds no list of its own; the counters are in MB.
void BM_PeakMemoryDashboardWorkforceRadar(benchmark::State &state)
{
    server();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const double before = residentKb().first;
    std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
    for (auto _ : state) {
        if (!showUntilLoaded<DashboardScreen>(frame) || !showUntilLoaded<LaboursScreen>(frame)
            || !showUntilLoaded<VisaRadarScreen>(frame)) {
            state.SkipWithError("a screen did not load");
            break;
        }
        QCoreApplication::processEvents();
    }
    const auto [after, peak] = residentKb();
    state.counters["rss_before_mb"] = before / 1024;
    state.counters["rss_peak_mb"] = peak / 1024;
    state.counters["rss_after_mb"] = after / 1024;
}
BENCHMARK(BM_PeakMemoryDashboardWorkforceRadar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Opening the register: screen created until its table of 100,000 workers is
// drawn, with nothing left to do.
void BM_WorkforceOpenUntilShown(benchmark::State &state)
{
    server();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::unique_ptr<LaboursScreen> screen = openScreen();
        if (!waitUntilLoaded(*screen) || screen->model()->totalCount() != kWorkers) {
            state.SkipWithError("the workers did not load");
            break;
        }
        drawFrame(*screen, frame);
        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkforceOpenUntilShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One keystroke on the real screen: the text changes, the list narrows, the
// header counts and the visible rows are drawn. The texts alternate so that
// every iteration is a change.
// The keystroke benchmarks share one loaded screen; main() closes it while the
// application object still exists.
std::unique_ptr<LaboursScreen> keystrokeScreen;

void BM_WorkforceKeystroke(benchmark::State &state, const char *first, const char *second)
{
    std::unique_ptr<LaboursScreen> &screen = keystrokeScreen;
    if (!screen) {
        screen = openScreen();
        if (!waitUntilLoaded(*screen)) {
            state.SkipWithError("the workers did not load");
            return;
        }
    }
    const QString texts[] = {QString::fromUtf8(first), QString::fromUtf8(second)};
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        screen->searchField()->setText(texts[turn ^= 1]);
        drawFrame(*screen, frame);
    }
    screen->searchField()->setText(texts[1]);
    state.counters["shown"] = screen->model()->rowCount();
}
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, r_to_ra, "r", "ra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, rav_to_ravi, "rav", "ravi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, empty_to_a, "", "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, ind_mixed_case, "In", "InD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, no_match, "zzz", "zzzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceKeystroke, badge_digits, "lb-10", "lb-100")->Unit(benchmark::kMillisecond);

// The search alone: the rows of the index that pass, without the screen.
void BM_WorkforceSearchIndex(benchmark::State &state, const char *search, const char *status)
{
    static const LabourSearchIndex index(workers());
    const LaboursFilter filter{QString::fromUtf8(search), QString::fromUtf8(status)};
    size_t shown = 0;
    for (auto _ : state) {
        const std::vector<size_t> rows = index.matching(filter, workers());
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK_CAPTURE(BM_WorkforceSearchIndex, one_letter_a, "a", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceSearchIndex, ravi, "ravi", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceSearchIndex, no_match, "zzzz", "All")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceSearchIndex, deployed_only, "", "Deployed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkforceSearchIndex, text_and_status, "khan", "On Leave")->Unit(benchmark::kMillisecond);

// Building the search index when a list loads (off the UI thread).
void BM_WorkforceBuildIndex(benchmark::State &state)
{
    for (auto _ : state) {
        LabourSearchIndex index(workers());
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_WorkforceBuildIndex)->Unit(benchmark::kMillisecond);

// Scrolling the table one page and drawing the rows that come into view.
void BM_WorkforceScrollPage(benchmark::State &state)
{
    RecordTableModel<Labour> model(LaboursScreen::columns([] { return QDateTime::currentDateTime(); }));
    model.reset(workers());
    RecordTable table;
    table.setModel(&model);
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
}
BENCHMARK(BM_WorkforceScrollPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--serve")
        return serve();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    global::currencyCode = QStringLiteral("OMR");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    keystrokeScreen.reset();
    return 0;
}
