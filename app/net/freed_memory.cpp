#include "freed_memory.h"

#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace net {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnFreedMemoryLater()
{
#if defined(__GLIBC__)
    (void)QtConcurrent::run(&returnFreedMemory);
#endif
}

} // namespace net
