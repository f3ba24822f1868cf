#include "platform/usable_cores.h"

#include "support/one_processor.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace kv {
namespace {

// A process narrowed to fewer processors than the machine has counts those
// (a thread narrowed so inherits nothing from the test's other threads).
TEST(UsableCores, CountsTheProcessorsThisProcessMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&all)));
    std::thread([] {
        ASSERT_TRUE(kvtest::narrowThreadToOneProcessor());
        EXPECT_EQ(usableCores(), 1u);
    }).join();
}

} // namespace
} // namespace kv
