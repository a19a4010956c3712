#pragma once
// Large buffers that are filled once from start to end (a reply body, a list
// of records) cost a page fault per 4 KiB the first time they are written,
// which on a virtual machine adds up to tens of milliseconds per 40 MB. Where
// the system offers it (Linux transparent huge pages in "madvise" mode), the
// kernel is asked to back such a buffer with 2 MiB pages instead. Elsewhere,
// and for small buffers, nothing happens. Call it before the buffer is written.

#include <cstddef>

namespace net {

void adviseHugePages(const void *data, std::size_t bytes);

} // namespace net
