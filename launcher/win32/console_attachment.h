#pragma once
// Where the launcher's standard output and error go. The program is a windowed
// one, so Windows gives it no console of its own.

namespace win32 {

enum class ConsoleAttachment {
    ParentConsole, // started from a console: attached to it
    NewConsole,    // no parent console, a debugger attached: a console of its own
    None,          // neither: no console is opened
};

// Attaches to the parent's console; failing that, opens a new console when a
// debugger is attached. Standard output and error that are not already redirected
// (to a file or a pipe) are pointed at the console.
ConsoleAttachment attachConsole();

const char *name(ConsoleAttachment attachment);

} // namespace win32
