#include "freed_memory.h"

#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace net {

namespace {

#if defined(__GLIBC__)
// glibc gives each thread that allocates a heap of its own; malloc_trim
// cannot shrink the free end of those heaps, so what a reply read on a worker
// thread left behind stays with the process. One heap for every thread lets
// it all go back. glibc also raises both thresholds after a large block is
// freed (up to 32 MB for handing blocks to the system directly, 64 MB for
// trimming); fixed values keep large blocks (reply bodies, lists of records)
// with the system and let the heap give back a free end of a few MB.
const bool kHeapsSettled = [] {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    return true;
}();
#endif

} // namespace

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
