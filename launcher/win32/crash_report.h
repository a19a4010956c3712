#pragma once
// A crash of the program leaves a report on standard error: the exception's
// code and address, and the return addresses of the crashing thread, each as
// module name + offset (map an offset to a function with the module's symbols,
// e.g. `nm -C Qt6Core.dll`). Only for crashes nobody else handles.

namespace win32 {

// Installs the report as the process's unhandled-exception filter.
void reportCrashes();

} // namespace win32
