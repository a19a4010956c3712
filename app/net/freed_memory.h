#pragma once
// Gives memory the program has freed back to the system. The C library of
// Linux (glibc) keeps freed memory for later use and hands back only what
// lies at the very top of its heaps, so after a screen with tens of thousands
// of entries closes, tens of megabytes stay with the process although nothing
// uses them. Elsewhere this does nothing.

namespace net {

// On the calling thread; takes a few milliseconds after a large screen.
void returnFreedMemory();

// The same on the thread pool, for the UI thread.
void returnFreedMemoryLater();

} // namespace net
