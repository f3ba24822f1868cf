// The priority of the calling thread.
#pragma once

namespace kv {

// Lets the calling thread run only on processor time no other thread of the
// system wants, and read and write the disk only when nothing else does
// (Linux's idle scheduling and I/O classes); other threads keep theirs. False
// when the system refuses the processor's class; the thread then runs as
// before. It cannot be undone without privileges.
bool runThisThreadWhenIdle();

} // namespace kv
