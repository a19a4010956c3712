#pragma once
// The steps of the launcher that differ between operating systems. On Windows
// (platform_windows.cpp): console attachment, COM, the command line as UTF-16,
// the dark title bar that follows "AppsUseLightTheme", non-client DPI scaling.
// Elsewhere (platform_posix.cpp) only the command line has work to do.

#include <QByteArray>
#include <QList>

class QWidget;

namespace platform {

// Output to the parent's console, or to a new one when a debugger is attached.
void attachConsole();

// COM for the main thread, as a single-threaded apartment, for the life of the object.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised = false;
};

// The entry arguments (see command_line.h), read before QApplication takes its own.
QList<QByteArray> entryArguments(int argc, char **argv);

// Creates the native window (still hidden) with the platform's window dressing.
void prepareWindow(QWidget *window);

} // namespace platform
