// The bytes the program's heap holds now: what the sanitizer's allocator
// counts in a sanitized build, what glibc's malloc counts otherwise. Tests
// sample it while a reader works to show that its memory stays bounded
// whatever the size of the file it reads.
#pragma once

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kvtest {

inline size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace kvtest
