/*
 * Holds the process-wide version in an atomic; relaxed access keeps the number itself intact but
 * orders no other data.
 */
#include "core/document/archive_version.h"

#include <atomic>

namespace kv {

namespace {
std::atomic<int32_t> g_archiveVersion { kCurrentFileVersion };
}

int32_t archive_version()
{
    return g_archiveVersion.load(std::memory_order_relaxed);
}

void set_archive_version(int32_t version)
{
    g_archiveVersion.store(version, std::memory_order_relaxed);
}

} // namespace kv
