#include "export/block_cache.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/unwritten_fifo.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>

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

// A key hashed in parts is the SHA-256 of the parts joined, wherever they
// are cut: keys that moved would leave every stored entry unused.
TEST(BlockCache, AKeyHashedInPartsIsTheHashOfThePartsJoined)
{
    const auto bytes = [](std::string_view text) {
        return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    const BlockKey abc { 0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae,
        0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15,
        0xad };
    EXPECT_EQ(keyOf("abc"), abc);
    EXPECT_EQ(BlockCache::Hash({ bytes("a"), bytes("bc") }), abc);
    EXPECT_EQ(BlockCache::Hash({ bytes(""), bytes("ab"), bytes(""), bytes("c") }), abc);
    EXPECT_NE(BlockCache::Hash({ bytes("ab"), bytes("c"), bytes("d") }), abc);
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
// under another key's name is never returned, and is removed; a file at an
// entry's name that is no entry at all is not returned either, but stays:
// it is not the cache's.
TEST(BlockCache, ADamagedOrForeignEntryIsNotReturned)
{
    const std::vector<uint8_t> payload(300, 7);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool rename; // moved to the name of another key
        bool removed = true;
    } cases[] = {
        { "cut short", [](auto& b) { b.resize(b.size() - 10); }, false },
        { "cut inside the header", [](auto& b) { b.resize(20); }, false },
        { "a payload byte altered", [](auto& b) { b[b.size() - 1] ^= 1; }, false },
        { "a longer file", [](auto& b) { b.push_back(0); }, false },
        { "another version", [](auto& b) { b[8] ^= 0x40; }, false },
        { "another key's entry", [](auto&) {}, true },
        { "not an entry at all", [](auto& b) { b.assign(200, 'x'); }, false, false },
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
        EXPECT_EQ(fs::exists(asked), !c.removed);
        if (!c.removed) {
            // Nor is it replaced by the block stored under its name.
            cache.Store(key, { 2, payload });
            EXPECT_FALSE(cache.Find(key));
            EXPECT_EQ(bytesOf(asked), bytes);
        }
    }
    // A FIFO in an entry's place is not waited on (the export would hang).
    kvtest::TempDir dir;
    BlockCache cache(dir.path());
    kvtest::UnwrittenFifo fifo(entryPath(dir.path(), keyOf("stored")));
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { return cache.Find(keyOf("stored")).has_value(); }));
    EXPECT_FALSE(cache.Find(keyOf("stored")));
}

// A check is made once per distinct block in the process: never on one the
// process stored, once on one it finds first, and an entry that fails it is
// not returned and is removed.
TEST(BlockCache, AFindChecksEachBlockTheProcessDidNotMakeOnce)
{
    kvtest::TempDir dir;
    BlockCache cache(dir.path());
    int checks = 0;
    bool passes = true;
    const BlockCache::Check check = [&](const CachedBlock&) { return ++checks, passes; };
    cache.Store(keyOf("a"), { 2, { 1, 2, 3 } });
    EXPECT_TRUE(cache.Find(keyOf("a"), check));
    EXPECT_EQ(checks, 0);
    BlockCache::ForgetCheckedBlocks(); // as a new process finds it
    EXPECT_TRUE(cache.Find(keyOf("a"), check));
    EXPECT_TRUE(cache.Find(keyOf("a"), check));
    EXPECT_EQ(checks, 1);
    BlockCache::ForgetCheckedBlocks();
    passes = false;
    EXPECT_FALSE(cache.Find(keyOf("a"), check));
    EXPECT_FALSE(fs::exists(entryPath(dir.path(), keyOf("a"))));
}

// The bytes of the disk a file takes.
uint64_t allocated(const fs::path& p)
{
    struct stat st { };
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return uint64_t(st.st_blocks) * 512;
}

// The entries in the folder (not its leftover temporary files) and the disk
// space they take.
std::pair<int, uint64_t> entriesIn(const fs::path& folder)
{
    std::pair<int, uint64_t> found { 0, 0 };
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().parent_path() != folder
            && !e.path().filename().string().starts_with(".tmp-")) {
            ++found.first;
            found.second += allocated(e.path());
        }
    return found;
}

// The space one entry of the payload takes in a folder of that disk.
uint64_t entrySpace(const fs::path& folder, const std::vector<uint8_t>& payload)
{
    BlockCache probe(folder / "probe");
    probe.Store(keyOf("probe"), { 2, payload });
    const uint64_t space = entriesIn(folder / "probe").second;
    fs::remove_all(folder / "probe");
    EXPECT_GT(space, 0u);
    return space;
}

// What a writer killed in the middle of an entry leaves: its start.
std::vector<uint8_t> leftoverBytes()
{
    const std::string start("KVBLOCK\0\5\0\0\0", 12);
    return std::vector<uint8_t>(start.begin(), start.end());
}

TEST(BlockCache, TrimDropsTheEntriesUsedLongestAgoAndLeftoverTemporaries)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> payload(1000, 3);
    // Trimmed to three quarters of five entries: three.
    BlockCache cache(dir.path() / "blocks", 5 * entrySpace(dir.path(), payload));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(5);
    for (int i = 0; i < 6; ++i) {
        cache.Store(keyOf(std::to_string(i)), { 2, payload });
        for (const auto& e : fs::recursive_directory_iterator(dir.path() / "blocks"))
            if (e.is_regular_file() && fs::last_write_time(e.path()) > old + std::chrono::hours(1))
                fs::last_write_time(e.path(), old + std::chrono::minutes(10 * i));
    }
    // Entry 0 was stored first but used last.
    ASSERT_TRUE(cache.Find(keyOf("0")));
    const fs::path leftover = dir.path() / "blocks" / "ab" / ".tmp-1-1-abcd0123abcd0123";
    fs::create_directories(leftover.parent_path());
    writeBytes(leftover, leftoverBytes());
    fs::last_write_time(leftover, old);

    cache.Trim();
    std::vector<int> kept;
    for (int i = 0; i < 6; ++i)
        if (cache.Find(keyOf(std::to_string(i))))
            kept.push_back(i);
    EXPECT_EQ(kept, (std::vector<int> { 0, 4, 5 }));
    EXPECT_FALSE(fs::exists(leftover));
}

// Small entries take far more of the disk than their length: the limit
// counts what they take.
TEST(BlockCache, TheLimitCountsTheSpaceEntriesTakeOnTheDisk)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> payload(300, 5);
    const uint64_t space = entrySpace(dir.path(), payload);
    const uint64_t length = payload.size() + 84; // header and payload
    ASSERT_GT(space, 2 * length) << "a disk that allocates files by the byte shows nothing here";
    const uint64_t limit = 20 * length; // twice what ten entries' lengths add up to
    BlockCache cache(dir.path() / "blocks", limit);
    for (int i = 0; i < 10; ++i)
        cache.Store(keyOf(std::to_string(i)), { 2, payload });
    cache.Trim();
    const auto [count, taken] = entriesIn(dir.path() / "blocks");
    EXPECT_LT(count, 10);
    EXPECT_LE(taken, limit / 4 * 3);
}

// After the first count, the folder is walked (and leftovers removed) only
// when the total of what was stored comes near the limit.
TEST(BlockCache, TheFolderIsWalkedOnlyWhenItsTotalComesNearTheLimit)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> payload(1000, 4);
    const uint64_t space = entrySpace(dir.path(), payload);
    const fs::path folder = dir.path() / "blocks";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(5);
    auto leaveLeftover = [&] {
        const fs::path leftover = folder / "cd" / ".tmp-1-2-cdef0123cdef0123";
        fs::create_directories(leftover.parent_path());
        writeBytes(leftover, leftoverBytes());
        fs::last_write_time(leftover, old);
        return leftover;
    };
    BlockCache cache(folder, 100 * space);
    cache.Store(keyOf("0"), { 2, payload });
    cache.Trim(); // the first count
    const fs::path leftover = leaveLeftover();
    for (int i = 1; i < 80; ++i) {
        cache.Store(keyOf(std::to_string(i)), { 2, payload });
        if (i % 10 == 0)
            cache.Trim();
    }
    EXPECT_TRUE(fs::exists(leftover)) << "walked far under the limit";
    for (int i = 80; i < 90; ++i)
        cache.Store(keyOf(std::to_string(i)), { 2, payload });
    cache.Trim(); // 90 of 100: near
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(entriesIn(folder).first, 75);
    // Another export of the same folder, by another process, goes on from
    // the total the walk left.
    BlockCache again(folder, 100 * space);
    leaveLeftover();
    again.Store(keyOf("new"), { 2, payload });
    again.Trim();
    EXPECT_TRUE(fs::exists(leftover));
    EXPECT_EQ(entriesIn(folder).first, 76);
}

// A small file system of its own (tmpfs), for as long as it lives; none
// where the process may not mount one.
class SmallDisk {
public:
    explicit SmallDisk(uint64_t bytes)
    {
        fs::create_directories(m_dir.path() / "disk");
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = ::mount("tmpfs", (m_dir.path() / "disk").c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    fs::path path() const { return m_dir.path() / "disk"; }
    uint64_t free() const
    {
        struct statvfs disk { };
        EXPECT_EQ(::statvfs(path().c_str(), &disk), 0);
        return uint64_t(disk.f_bavail) * disk.f_frsize;
    }
    // Fills the disk until `left` bytes are free.
    void fillLeaving(uint64_t left)
    {
        const uint64_t now = free();
        ASSERT_GT(now, left);
        writeBytes(path() / ("ballast" + std::to_string(m_ballast++)), std::vector<uint8_t>(now - left, 1));
    }

private:
    kvtest::TempDir m_dir;
    bool m_mounted = false;
    int m_ballast = 0;
};

// The cache and the movie on one nearly full disk: the cache stores nothing
// there and gives its space back, on the first export and on a retry that
// stores nothing, so the movie finds room.
TEST(BlockCache, OnANearlyFullDiskTheCacheGivesItsSpaceBack)
{
    constexpr uint64_t kMB = 1 << 20;
    const std::vector<uint8_t> payload(100 * 1024, 6);
    struct Case {
        const char* name;
        uint64_t keepFree;
        uint64_t leftFree; // after the cache stored its entries
        size_t storedLength; // of the entry stored then
        bool keepsSome; // of the entries stored before
    } cases[] = {
        { "nearly full before the store", 1 * kMB, kMB / 2, payload.size(), true },
        { "full during the store", kMB / 4, kMB / 2, 3 * kMB / 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(8 * kMB);
        if (!disk.mounted())
            GTEST_SKIP() << "no file system of its own can be mounted here";
        const fs::path folder = disk.path() / "blocks";
        BlockCache cache(folder, BlockCache::kDefaultLimit, c.keepFree);
        for (int i = 0; i < 40; ++i)
            cache.Store(keyOf(std::to_string(i)), { 2, payload });
        ASSERT_EQ(cache.Stores(), 40u);
        disk.fillLeaving(c.leftFree);
        cache.Store(keyOf("late"), { 2, std::vector<uint8_t>(c.storedLength, 7) });
        EXPECT_FALSE(cache.Find(keyOf("late")));
        EXPECT_GE(disk.free(), 2 * c.keepFree);
        const int kept = entriesIn(folder).first;
        EXPECT_LT(kept, 40);
        EXPECT_EQ(kept > 0, c.keepsSome) << kept;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(e.path().filename().string().starts_with(".tmp-")) << e.path();
        // Nothing more is stored by this export, even with room again.
        cache.Store(keyOf("later"), { 2, { 1, 2, 3 } });
        EXPECT_FALSE(cache.Find(keyOf("later")));
        EXPECT_EQ(cache.Stores(), 40u);
    }

    // A retry finds all its blocks in the cache and stores nothing, but its
    // pass ends with a Trim, which gives the space back.
    SmallDisk disk(8 * kMB);
    const fs::path folder = disk.path() / "blocks";
    BlockCache first(folder, BlockCache::kDefaultLimit, kMB);
    for (int i = 0; i < 40; ++i)
        first.Store(keyOf(std::to_string(i)), { 2, payload });
    disk.fillLeaving(kMB / 2);
    BlockCache retry(folder, BlockCache::kDefaultLimit, kMB);
    retry.Trim();
    EXPECT_GE(disk.free(), 2 * kMB);
    EXPECT_GT(entriesIn(folder).first, 0);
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
