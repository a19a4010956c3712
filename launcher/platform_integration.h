#pragma once
// The steps of the launcher that differ between operating systems. On Windows
// (platform_windows.cpp over the plain Win32 steps in win32/): console attachment,
// crash reports, COM, the command line as UTF-16, the window placed in physical
// pixels for its monitor's DPI, the dark title bar that follows "AppsUseLightTheme", non-client
// DPI scaling. Elsewhere (platform_posix.cpp) the command line and the window's
// logical geometry are all there is to do.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>

#ifdef _WIN32
#include "win32/com_apartment.h"
#endif

class QWidget;

namespace platform {

// The process's set-up before Qt starts: output to the parent's console (or a
// new one when a debugger is attached), crash reports, the runtime's settings.
void prepareProcess();

// COM for the main thread, as a single-threaded apartment, for the life of the object.
#ifdef _WIN32
using ComApartment = win32::ComApartment;
#else
struct ComApartment {};
#endif

// The entry arguments (see command_line.h), read before QApplication takes its own.
QList<QByteArray> entryArguments(int argc, char **argv);

// Creates the native window (still hidden) at the origin and size given in
// logical (96 DPI) pixels, with the platform's window dressing.
void prepareWindow(QWidget *window, QPoint origin, QSize size);

} // namespace platform
