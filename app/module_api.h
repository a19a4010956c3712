#pragma once
// The contract between the launcher program (Varnel_Crewmark) and the application
// module it loads from its data folder (data/libapp.so, data/app.dll). Plain C
// types only: the launcher includes this header and never links the module.
//
// The launcher
//   1. creates the QApplication and the hidden main window ("Varnel Crewmark",
//      1280 x 720 at (10, 10)),
//   2. loads the module with QLibrary and resolves CREWMARK_MODULE_ENTRY,
//   3. calls it once with a CrewmarkModuleHost that stays valid until the process
//      ends.
// The module
//   - returns 0 when it has started (it may finish its start-up later, on the
//     event loop) and any other value when it cannot start;
//   - builds its root inside `window` (a QWidget *) and then calls
//     ready(context, 1); the launcher shows the window only then. On a failure
//     after returning 0 it calls ready(context, 0) instead.
// Failure either way makes the launcher print "Failed to create view
// controller." on standard error and end with exit code 1. Closing the window
// ends the process with exit code 0.

#ifdef __cplusplus
extern "C" {
#endif

#define CREWMARK_MODULE_API_VERSION 1
#define CREWMARK_MODULE_ENTRY "crewmark_module_main"

typedef struct CrewmarkModuleHost {
    int apiVersion;                /* CREWMARK_MODULE_API_VERSION */
    void *window;                  /* QWidget *: the main window, still hidden */
    const char *dataPath;          /* absolute path of the data folder, UTF-8 */
    const char *assetsPath;        /* absolute path of the assets folder, UTF-8 */
    int argumentCount;             /* entry arguments: the command line without the */
    const char *const *arguments;  /* program path, UTF-8 ("" where one did not convert) */
    void *context;                 /* handed back to ready() */
    void (*ready)(void *context, int ok); /* root built (1) or failed (0); call once */
} CrewmarkModuleHost;

typedef int (*CrewmarkModuleEntry)(const CrewmarkModuleHost *host);

#ifdef __cplusplus
}
#endif
