#include "console_attachment.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace win32 {

namespace {

bool hasHandle(FILE *stream)
{
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
}

// The stream to the console output device "CONOUT$". Where the stream cannot be
// reopened (some C runtimes refuse a stream that had no file when the program
// started, some report success without a stream), the descriptor is pointed at
// the console instead: standard output's to the device itself, standard error's
// as a copy of standard output's.
void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened)
        return;
    if (descriptor == 2 && _get_osfhandle(1) >= 0) {
        _dup2(1, 2);
        return;
    }
    const int console = _open("CONOUT$", _O_WRONLY);
    if (console < 0)
        return;
    if (console != descriptor) {
        _dup2(console, descriptor);
        _close(console);
    }
}

// True when this process shares its parent's console: attached now, or already
// attached when it started (Windows refuses a second attachment).
bool attachToParentConsole()
{
    return AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
}

} // namespace

ConsoleAttachment attachConsole()
{
    if (attachToParentConsole()) {
        // Started from a command prompt: write there, unless the stream is already
        // redirected to a file or a pipe.
        if (!hasHandle(stdout))
            reopenOnConsole(stdout, 1);
        if (!hasHandle(stderr))
            reopenOnConsole(stderr, 2);
        std::ios::sync_with_stdio();
        return ConsoleAttachment::ParentConsole;
    }
    if (IsDebuggerPresent() && AllocConsole()) {
        reopenOnConsole(stdout, 1);
        reopenOnConsole(stderr, 2);
        std::ios::sync_with_stdio();
        return ConsoleAttachment::NewConsole;
    }
    return ConsoleAttachment::None;
}

const char *name(ConsoleAttachment attachment)
{
    switch (attachment) {
    case ConsoleAttachment::ParentConsole:
        return "parent";
    case ConsoleAttachment::NewConsole:
        return "new";
    case ConsoleAttachment::None:
        break;
    }
    return "none";
}

} // namespace win32
