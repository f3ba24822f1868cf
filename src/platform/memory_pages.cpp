#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kv {

namespace {

// Linux 5.14 on; older headers lack the name.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

} // namespace

bool prefaultPages(void* data, size_t size)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (!data || page == 0 || (page & (page - 1)) != 0)
        return false;
    // Only pages wholly inside the range: a page shared with other memory
    // is not ours to ask for.
    const uintptr_t start = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (end <= start)
        return true;
    return madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite) == 0;
}

} // namespace kv
