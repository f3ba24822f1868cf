#include "export/block_cache.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/unwritten_fifo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kv {
namespace {

namespace fs = std::filesystem;

BlockKey keyOf(const std::string& text)
{
    return BlockCache::Hash(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

fs::path onlyEntry(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            found.push_back(e.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
}

// Where the cache keeps the entry of a key: "<2 hex>/<64 hex>".
fs::path entryPath(const fs::path& folder, const BlockKey& key)
{
    std::string name;
    for (uint8_t b : key) {
        name += "0123456789abcdef"[b >> 4];
        name += "0123456789abcdef"[b & 15];
    }
    return folder / name.substr(0, 2) / name;
}

std::vector<uint8_t> bytesOf(const fs::path& p)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadWholeFile(p, out)) << p;
    return out;
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BlockCache, GivesBackWhatWasStoredUnderItsKeyOnly)
{
    kvtest::TempDir dir;
    BlockCache cache(dir.path());
    const CachedBlock block { 2, { 1, 2, 3, 4, 5 } };
    EXPECT_FALSE(cache.Find(keyOf("a")));
    cache.Store(keyOf("a"), block);
    const auto found = BlockCache(dir.path()).Find(keyOf("a")); // another export, same folder
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, 2);
    EXPECT_EQ(found->data, block.data);
    EXPECT_FALSE(cache.Find(keyOf("b")));
    EXPECT_EQ(cache.Stores(), 1u);
}

// An entry that was cut short, altered, written by another version or put
// under another key's name is never returned, and is removed.
TEST(BlockCache, ADamagedOrForeignEntryIsNotReturned)
{
    const std::vector<uint8_t> payload(300, 7);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool rename; // moved to the name of another key
    } cases[] = {
        { "cut short", [](auto& b) { b.resize(b.size() - 10); }, false },
        { "cut inside the header", [](auto& b) { b.resize(20); }, false },
        { "a payload byte altered", [](auto& b) { b[b.size() - 1] ^= 1; }, false },
        { "a longer file", [](auto& b) { b.push_back(0); }, false },
        { "another version", [](auto& b) { b[8] ^= 0x40; }, false },
        { "another key's entry", [](auto&) {}, true },
        { "not an entry at all", [](auto& b) { b.assign(200, 'x'); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        BlockCache cache(dir.path());
        cache.Store(keyOf("stored"), { 2, payload });
        const fs::path entry = onlyEntry(dir.path());
        std::vector<uint8_t> bytes = bytesOf(entry);
        c.damage(bytes);
        writeBytes(entry, bytes);
        fs::path asked = entry;
        BlockKey key = keyOf("stored");
        if (c.rename) {
            key = keyOf("other");
            asked = entryPath(dir.path(), key);
            fs::create_directories(asked.parent_path());
            fs::rename(entry, asked);
        }
        EXPECT_FALSE(cache.Find(key));
        EXPECT_FALSE(fs::exists(asked));
    }
    // A FIFO in an entry's place is not waited on (the export would hang).
    kvtest::TempDir dir;
    BlockCache cache(dir.path());
    kvtest::UnwrittenFifo fifo(entryPath(dir.path(), keyOf("stored")));
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { return cache.Find(keyOf("stored")).has_value(); }));
    EXPECT_FALSE(cache.Find(keyOf("stored")));
}

TEST(BlockCache, TrimDropsTheEntriesUsedLongestAgoAndLeftoverTemporaries)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> payload(1000, 3);
    BlockCache cache(dir.path(), 5000); // trimmed to 3750 bytes: three entries of about 1.1 KB
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(5);
    for (int i = 0; i < 6; ++i) {
        cache.Store(keyOf(std::to_string(i)), { 2, payload });
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && fs::last_write_time(e.path()) > old + std::chrono::hours(1))
                fs::last_write_time(e.path(), old + std::chrono::minutes(10 * i));
    }
    // Entry 0 was stored first but used last.
    ASSERT_TRUE(cache.Find(keyOf("0")));
    const fs::path leftover = dir.path() / "ab" / ".tmp-1-1-abcd";
    fs::create_directories(leftover.parent_path());
    writeBytes(leftover, payload);
    fs::last_write_time(leftover, old);

    cache.Trim();
    std::vector<int> kept;
    for (int i = 0; i < 6; ++i)
        if (cache.Find(keyOf(std::to_string(i))))
            kept.push_back(i);
    EXPECT_EQ(kept, (std::vector<int> { 0, 4, 5 }));
    EXPECT_FALSE(fs::exists(leftover));
}

TEST(BlockCache, AFolderThatCannotBeWrittenOnlyCostsTheCache)
{
    kvtest::TempDir dir;
    writeBytes(dir.path() / "file", { 1 });
    BlockCache cache(dir.path() / "file" / "blocks");
    cache.Store(keyOf("a"), { 2, { 1 } });
    EXPECT_FALSE(cache.Find(keyOf("a")));
    EXPECT_EQ(cache.Stores(), 0u);
    cache.Trim();
}

} // namespace
} // namespace kv
