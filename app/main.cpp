// Module entry (to be completed with the start-up sequence).
#include <QtGlobal>
extern "C" Q_DECL_EXPORT int crewmark_module_version() { return 1; }
