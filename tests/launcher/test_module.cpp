// A stand-in for the application module, for the launcher's process tests. It
// speaks the same entry contract (app/module_api.h) and does what its first entry
// argument asks:
//   fail-entry   the entry reports failure
//   fail-ready   the entry starts, then reports that its root failed
//   anything else: report the entry arguments and the window, build a root, show
//   it through ready(), report the window again and close it.

#include "module_api.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void report(const char *format, const QByteArray &value = {})
{
    std::printf(format, value.constData());
    std::fflush(stdout);
}

void reportWindow(const char *stage, QWidget *window)
{
    std::printf("%s visible=%d title=%s pos=%d,%d size=%dx%d\n", stage, window->isVisible() ? 1 : 0,
                window->windowTitle().toUtf8().constData(), window->x(), window->y(), window->width(),
                window->height());
    std::fflush(stdout);
}

} // namespace

extern "C" Q_DECL_EXPORT int crewmark_module_main(const CrewmarkModuleHost *host)
{
    const QByteArray mode = host->argumentCount > 0 ? QByteArray(host->arguments[0]) : QByteArray();
    if (mode == "fail-entry")
        return 1;
    auto ready = host->ready;
    void *context = host->context;
    auto *window = static_cast<QWidget *>(host->window);
    if (mode == "fail-ready") {
        QTimer::singleShot(0, window, [ready, context] { ready(context, 0); });
        return 0;
    }

    std::printf("argc=%d\n", host->argumentCount);
    for (int i = 0; i < host->argumentCount; ++i)
        report("arg=%s\n", QByteArray(host->arguments[i]).toHex());
    report("data=%s\n", QByteArray(host->dataPath));
    report("assets=%s\n", QByteArray(host->assetsPath));
    reportWindow("entry", window);

    QTimer::singleShot(0, window, [window, ready, context] {
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(new QLabel(QStringLiteral("root"), window));
        ready(context, 1);
        reportWindow("ready", window);
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    return 0;
}
