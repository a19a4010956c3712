// Varnel_Crewmark: opens the main window "Varnel Crewmark", runs the application
// module from the data folder inside it, and ends when the window is closed.

#include "engine_project.h"
#include "engine_window.h"
#include "platform_integration.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

int failToCreate()
{
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    platform::prepareProcess();
    platform::ComApartment com;

    // Taken before QApplication removes the arguments it understands.
    QList<QByteArray> arguments = platform::entryArguments(argc, argv);

    // The company and product names also name the per-user settings folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnel Crewmark"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Work left on the thread pool (the font list below, the module's own) uses
    // the application object: it ends before the application object does, on
    // every way out of main.
    struct PoolDrain {
        ~PoolDrain() { QThreadPool::globalInstance()->waitForDone(); }
    } poolDrain;
    // The system's font list (fontconfig on Linux) is read on a worker thread
    // while the module loads: every first screen draws text, and the module's
    // own font preparation then finds the list ready.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });

    auto window = std::make_unique<EngineWindow>(
        EngineProject::forProgramFolder(QCoreApplication::applicationDirPath(), std::move(arguments)));
    // Logical pixels: on Windows scaled by the monitor's DPI / 96 and truncated,
    // for the outer window (see win32/window_placement.h).
    platform::prepareWindow(window.get(), QPoint(10, 10), QSize(1280, 720));

    QObject::connect(window.get(), &EngineWindow::rootFailed, &app, [] {
        failToCreate();
        QCoreApplication::exit(1);
    });
    QObject::connect(window.get(), &EngineWindow::closed, &app, [] { QCoreApplication::exit(0); });

    if (!window->create(QStringLiteral("Varnel Crewmark"))) {
        window.reset();
        return failToCreate();
    }
    const int exitCode = app.exec();
    window.reset(); // the module's root goes with the window, before the application
    return exitCode == 0 ? 0 : 1;
}
