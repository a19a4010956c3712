/*
 * Runs the helper program launcher_steps.exe and gathers what can be learned from it: exit code,
 * piped output and a report file of key=value lines. The mode and the report path reach the child
 * through environment variables, the rest through its command line. The child can run detached,
 * with its output piped, or under this process as its debugger. The report is read only after the
 * wait for the child, and its file is deleted before runChild() returns normally.
 */
#include "child_process.h"

#include <cstdio>
#include <vector>

namespace {

// Limits each single wait and not the whole run: under the debugger the time starts anew with
// every event.
constexpr DWORD timeoutMs = 60000;

std::wstring childPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Keeps the folder with its last backslash, so C:\t\tests.exe leads to
    // C:\t\launcher_steps.exe. The helper must therefore lie beside this program.
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"launcher_steps.exe";
}

// A file that can't be opened gives an empty map. The lines "argument=a" and "argument=b" become
// argument0 and argument1, while another key that repeats keeps its last value.
std::map<std::string, std::string> readReport(const std::wstring &path)
{
    std::map<std::string, std::string> report;
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return report;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Splits at the first equals sign only, so a value may contain more of them; a line
        // without one is left out.
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            // Repeated keys (one per argument) are numbered from 0.
            std::string key = line.substr(0, equals);
            if (key == "argument") {
                int index = 0;
                while (report.count(key + std::to_string(index)))
                    ++index;
                key += std::to_string(index);
            }
            report[key] = line.substr(equals + 1);
        }
        start = end + 1;
    }
    return report;
}

// Lets the program run to its end under this process as its debugger.
bool debugUntilExit(DWORD processId)
{
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, timeoutMs))
            return false;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger owns the file handles that come with process and DLL events, and has to
            // close them.
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // A breakpoint, such as the one Windows raises at the start of a debugged process, is
            // taken as handled. Other exceptions go back to the program, so its own handlers run
            // as they would without a debugger.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default:
            break;
        }
        const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == processId;
        // The exit event has to be continued too, or the process would never finish ending; that
        // is why the loop returns only after this call.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited)
            return true;
    }
}

} // namespace

std::wstring quotedChildPath()
{
    // The quotes keep a path with spaces together as one argument.
    return L"\"" + childPath() + L"\"";
}

ChildRun runChild(const ChildOptions &options)
{
    ChildRun run;
    wchar_t directory[MAX_PATH];
    wchar_t reportPath[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, directory) || !GetTempFileNameW(directory, L"stp", 0, reportPath))
        return run;
    // The child inherits these because CreateProcessW gets no environment block of its own. They
    // belong to the whole process, so two runs at once would overwrite each other's values.
    SetEnvironmentVariableW(L"CREWMARK_STEPS_MODE", options.mode.c_str());
    SetEnvironmentVariableW(L"CREWMARK_STEPS_REPORT", reportPath);

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (options.pipeOutput) {
        SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
        if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16))
            return run;
        // Both pipe ends were created inheritable, but the child needs only the writing one, so
        // the reading end is kept out of it.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    std::wstring commandLine = quotedChildPath() + L" " + options.arguments;
    // CreateProcessW may write into the command line it is given, so it gets a mutable copy that
    // ends in a null character.
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(L'\0');
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (options.detached)
        flags |= DETACHED_PROCESS;
    if (options.debug)
        flags |= DEBUG_ONLY_THIS_PROCESS;
    const std::wstring program = childPath();
    PROCESS_INFORMATION process{};
    run.started = CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, options.pipeOutput, flags,
                                 nullptr, nullptr, &startup, &process);
    // Our copy of the writing end must go before the reading starts; while it is open, ReadFile
    // would never see the end of the output.
    if (writeEnd)
        CloseHandle(writeEnd);
    if (run.started) {
        if (options.debug) {
            run.finished = debugUntilExit(process.dwProcessId);
            DebugActiveProcessStop(process.dwProcessId);
        }
        // The output is drained before the wait, since a child that fills the pipe blocks until
        // someone reads it.
        if (readEnd) {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
                run.output.append(buffer, read);
        }
        run.finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
        // For a child still running after the timeout this gives STILL_ACTIVE, so exitCode means
        // something only when finished is true.
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (readEnd)
        CloseHandle(readEnd);
    run.report = readReport(reportPath);
    DeleteFileW(reportPath);
    return run;
}
