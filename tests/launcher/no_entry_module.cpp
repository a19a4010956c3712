// A library without the module entry, for the launcher's process tests.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int crewmark_something_else() { return 0; }
