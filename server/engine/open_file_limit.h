#pragma once

namespace engine {

// Raises this process's open-file limit (RLIMIT_NOFILE) to its hard maximum,
// since every connection holds a descriptor; gives the limit now in force.
long raiseOpenFileLimit();

} // namespace engine
