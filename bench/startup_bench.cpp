// Process start to the first frame of the window: the launcher (Varnel_Crewmark,
// which loads the application module and waits for the saved settings) beside
// a bare Qt window program (bench_bare_window), both timed the same way. Each
// run starts the program afresh, with a settings folder of its own, and stops
// at the first frame flushed to its window (Qt's "qt.widgets.painting" log,
// which both programs print alike); the program is then killed.
//
//   bench_startup --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// The offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g. xcb under Xvfb).

#include "session/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

enum class Settings { None, SignedIn };

// A settings file of a signed-in user, so that the launcher opens the main
// shell. Its server is an address where nothing answers at once.
void writeSignedInSettings(const QString &home)
{
    PreferencesStore::setFilePath(QDir(home).filePath(QStringLiteral("xdg-data/Varnel/Varnel Crewmark/preferences.json")));
    QDir().mkpath(QDir(home).filePath(QStringLiteral("xdg-data/Varnel/Varnel Crewmark")));
    PreferencesStore store;
    QString error;
    store.open(&error);
    store.writeText(QStringLiteral("server"), QStringLiteral("http://127.0.0.1:9/"), &error);
    store.writeText(QStringLiteral("useremailid"), QStringLiteral("owner@example.com"), &error);
    store.writeText(QStringLiteral("dataid"), QStringLiteral("cmdemo_"), &error);
    store.writeBool(QStringLiteral("rememberme"), false, &error);
    PreferencesStore::setFilePath({});
}

// Milliseconds from starting `program` to its first flushed frame; negative when it never came.
double timeToFirstFrame(const QString &program, Settings settings)
{
    QTemporaryDir home;
    if (settings == Settings::SignedIn)
        writeSignedInSettings(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("xdg-data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("xdg-config")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray seen;
    double elapsed = -1;
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(100))
            continue;
        seen += process.readAllStandardError();
        if (seen.contains("qt.widgets.painting: Flushing ")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        seen = seen.right(64);   // a marker may straddle two reads
    }
    process.kill();
    process.waitForFinished();
    return elapsed;
}

void BM_StartToFirstFrame(benchmark::State &state, const char *programName, Settings settings)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(programName));
    for (auto _ : state) {
        const double ms = timeToFirstFrame(program, settings);
        if (ms < 0) {
            state.SkipWithError("no frame within 20 s");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK_CAPTURE(BM_StartToFirstFrame, bare_qt_window, "bench_bare_window", Settings::None)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, launcher_login_screen, "Varnel_Crewmark", Settings::None)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, launcher_main_shell, "Varnel_Crewmark", Settings::SignedIn)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
