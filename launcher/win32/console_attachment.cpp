#include "console_attachment.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace win32 {

namespace {

// Standard output or error handed over by the starting process (a file, a pipe or
// its console). Read before attaching: the C runtime bound its streams to these
// handles when the program started, and only to these.
bool handedOver(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE;
}

bool reopenOnConsole(FILE *stream)
{
    FILE *reopened = nullptr;
    // Some C runtimes report success without a stream.
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened;
}

// Standard output and error to the console output device "CONOUT$". Where a
// stream cannot be reopened (some C runtimes refuse a stream that had no file at
// start), its descriptor is pointed at the console instead: descriptor 1 at the
// device itself, descriptor 2 as a copy of standard output's descriptor.
void redirectToConsole(bool output, bool error)
{
    int outputDescriptor = -1;
    if (output) {
        if (reopenOnConsole(stdout)) {
            outputDescriptor = _fileno(stdout);
        } else if (const int console = _open("CONOUT$", _O_WRONLY); console >= 0) {
            if (console == 1 || _dup2(console, 1) == 0)
                outputDescriptor = 1;
            if (console != 1)
                _close(console);
        }
    }
    if (error && !reopenOnConsole(stderr) && outputDescriptor >= 0)
        _dup2(outputDescriptor, 2);
    std::ios::sync_with_stdio();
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
    // A stream that the starting process redirected (to a file or a pipe) stays.
    const bool output = !handedOver(STD_OUTPUT_HANDLE);
    const bool error = !handedOver(STD_ERROR_HANDLE);
    if (attachToParentConsole()) {
        // Started from a command prompt: write there.
        redirectToConsole(output, error);
        return ConsoleAttachment::ParentConsole;
    }
    if (IsDebuggerPresent() && AllocConsole()) {
        redirectToConsole(output, error);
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
