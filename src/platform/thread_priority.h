// The priority of the calling thread.
#pragma once

namespace kv {

// Lets the calling thread run only on processor time no other thread of the
// system wants, and read and write the disk only when nothing else does
// (Linux's idle scheduling and I/O classes); other threads keep theirs. False
// when the system refuses the processor's class; the thread then runs as
// before. Undoing it (runThreadNormally) needs the right to raise priorities.
bool runThisThreadWhenIdle();

// The calling thread's id for runThreadNormally.
int thisThreadId();

// Puts the thread (thisThreadId of it) back in the normal processor and disk
// classes, from any thread. False when the system refuses (no right to raise
// priorities, or the thread has ended).
bool runThreadNormally(int threadId);

} // namespace kv
