/*
 * Installs a process-wide exception filter that prints the exception code and address, then walks
 * the crashing thread's stack. Each address goes through describe, which turns it into a module
 * name and offset using stack buffers. The walk reads x64 registers and unwind data.
 */
#include "crash_report.h"

#include <windows.h>

#include <cstdio>

namespace win32 {

namespace {

// Writes "module+0xOFFSET" for an address (no allocation: the heap may be
// what broke).
void describe(const void *address)
{
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    // The unchanged-refcount flag means the module handle needs no release afterwards.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char *>(address), &module)
        && module) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
        // A length of MAX_PATH means the path was truncated, so the name stays "?".
        if (length > 0 && length < MAX_PATH) {
            const char *base = path;
            for (const char *p = path; *p; ++p) {
                if (*p == '\\' || *p == '/')
                    base = p + 1;
            }
            lstrcpynA(name, base, MAX_PATH);
        }
    }
    // With a module at 0x140000000, address 0x140001234 prints as +0x1234; an address in no module
    // prints as "?+0x0".
    const auto offset = reinterpret_cast<const char *>(address) - reinterpret_cast<const char *>(module);
    std::fprintf(stderr, "  %s+0x%llx\n", name, static_cast<unsigned long long>(module ? offset : 0));
}

LONG WINAPI report(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    std::fprintf(stderr, "Varnel Crewmark crashed: exception 0x%08lx at\n", static_cast<unsigned long>(record->ExceptionCode));
    describe(record->ExceptionAddress);
    // The frames of the crashing thread, walked from its context.
    CONTEXT context = *exception->ContextRecord;
    std::fprintf(stderr, "called from:\n");
    // The limit ends the walk even if a damaged stack never leads to a zero address.
    for (int frame = 0; frame < 48; ++frame) {
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {
            // A leaf function: the return address is on top of the stack.
            context.Rip = *reinterpret_cast<DWORD64 *>(context.Rsp);
            context.Rsp += 8;
        } else {
            void *handlerData = nullptr;
            DWORD64 establisherFrame = 0;
            // Rewrites context to the caller's registers, so the next turn looks up the calling
            // function.
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                             &establisherFrame, nullptr);
        }
        if (!context.Rip)
            break;
        describe(reinterpret_cast<const void *>(context.Rip));
    }
    std::fflush(stderr);
    // Lets Windows go on with its usual crash handling after the report.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void reportCrashes()
{
    SetUnhandledExceptionFilter(report);
}

} // namespace win32
