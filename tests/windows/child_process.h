#pragma once
// Runs launcher_steps.exe (beside this program) the way the tests need: with or
// without a console to inherit, with its standard output and error on a pipe or
// not, under this process as its debugger or not. The report is what the program
// wrote to its report file.

#include <windows.h>

#include <map>
#include <string>

struct ChildRun {
    bool started = false;
    bool finished = false;
    DWORD exitCode = DWORD(-1);
    std::string output; // standard output and error, when piped
    std::map<std::string, std::string> report;
};

struct ChildOptions {
    std::wstring mode;            // CREWMARK_STEPS_MODE
    std::wstring arguments;       // the command line after the quoted program path
    bool detached = false;        // no console to attach to
    bool pipeOutput = false;      // standard output and error on a pipe
    bool debug = false;           // started under this process as its debugger
};

// The quoted path of launcher_steps.exe.
std::wstring quotedChildPath();

ChildRun runChild(const ChildOptions &options);
