// The module entry: the launcher calls crewmark_module_main (see module_api.h)
// with its hidden main window. The saved settings are loaded first; then the root
// is built inside the window and the launcher is told to show it.

#include "module_api.h"

#include "session/preferences_store.h"
#include "session/global.h"
#include "root/screen_tour.h"
#include "root/varnel_labour_app.h"
#include "ui/startup_fonts.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>
#include <functional>

namespace {

// Runs one platform service registration; a failure is reported on the console
// and the next registration still runs.
void registerService(const char *service, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Failed to register the %s service: %s\n", service, e.what());
    } catch (...) {
        std::fprintf(stderr, "Failed to register the %s service: unknown error\n", service);
    }
}

void registerPlatformServices()
{
    // The per-user folder provider: the settings live in the folder named by the
    // company and product names.
    registerService("per-user folder", [] {
        QCoreApplication::setOrganizationName(QStringLiteral("Varnel"));
        QCoreApplication::setApplicationName(QStringLiteral("Varnel Crewmark"));
    });
    // The preferences store, placed in that folder.
    registerService("preferences store", [] {
        if (PreferencesStore::filePath().isEmpty())
            throw std::runtime_error("no per-user application-data folder");
    });
}

QCoro::Task<> loadSettings()
{
    try {
        co_await global::loadUserSetting();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Settings load error: ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Settings load error: unknown error");
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int crewmark_module_main(const CrewmarkModuleHost *host)
{
    if (!host || host->apiVersion != CREWMARK_MODULE_API_VERSION || !host->window || !host->ready
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 1;

    // The fonts load on a worker thread while the settings are read here.
    const QString assets = host->assetsPath ? QString::fromUtf8(host->assetsPath) : QString();
    StartupFonts::prepareInBackground(assets.isEmpty() ? QString() : assets + QStringLiteral("/fonts"));
    registerPlatformServices();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    global::resetSessionToInitial();

    QStringList arguments;
    for (int i = 0; host->arguments && i < host->argumentCount; ++i)
        arguments.append(QString::fromUtf8(host->arguments[i] ? host->arguments[i] : ""));
    const bool tour = ScreenTour::requested(arguments);

    QPointer<QWidget> window = static_cast<QWidget *>(host->window);
    auto ready = host->ready;
    void *context = host->context;
    QCoro::connect(loadSettings(), window.data(), [window, ready, context, tour] {
        if (!window) {
            ready(context, 0);
            return;
        }
        auto *layout = window->layout();
        if (!layout) {
            layout = new QVBoxLayout(window);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        auto *root = new VarnelLabourApp(window);
        layout->addWidget(root);
        ready(context, 1);
        // Only on request (scripts/screenshots): see root/screen_tour.h.
        if (tour)
            new ScreenTour(root);
    });
    return 0;
}
