#include "platform/memory_pages.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Asking for pages ahead never changes memory: neither the bytes asked for
// nor those of the partly covered pages at either end (memory of others).
TEST(MemoryPages, PrefaultKeepsEveryByte)
{
    std::vector<uint8_t> memory(5 * 4096 + 300);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> before = memory;
    struct Range {
        size_t offset, size;
    };
    for (const Range r :
        { Range { 0, memory.size() }, Range { 123, 3 * 4096 + 50 }, Range { 9, 100 }, Range { 4096, 0 } }) {
        SCOPED_TRACE(testing::Message() << "offset " << r.offset << " size " << r.size);
        kv::prefaultPages(memory.data() + r.offset, r.size);
        EXPECT_EQ(memory, before);
    }
    EXPECT_FALSE(kv::prefaultPages(nullptr, 4096));
}

} // namespace
