// BlockCache: compressed export blocks kept between exports, in the user's
// cache folder, so that exporting a project again (or after editing its
// objects or a few frames) compresses only the blocks that changed.
//
// An entry is found by a key that the caller derives from everything that
// decides the entry's bytes (the block's packed pixels, the quality, the
// palette, the format version; see ExportBlockKey). Each entry is a file of
// its own, "<2 hex>/<64 hex>", holding a header (magic, version, key, kind,
// length) and a SHA-256 hash of the payload: an entry that was cut short,
// altered, written by another version or stored under another key is not
// returned (and is removed), so the caller compresses the block again.
//
// Entries are written to a temporary file and renamed into place, so readers
// see a whole entry or none, whatever other exports (threads or processes)
// do at the same time and wherever a writer was killed.
//
// The cache touches nothing but its own files, wherever its folder leads.
// Its folder and the one holding it ("Kelvo/blocks" in the user's cache
// folder, both made by the cache) are opened without following links: when
// either is a link, the cache stays unused. The folders above are taken as
// the user has set them up. Below, every folder and file is opened from its
// parent's descriptor without following links: a link planted at a two-hex
// folder or at an entry's name is never followed, and the blocks that would
// go there are simply not kept. Only the cache's own files are removed or
// replaced, each recognised by its name and its content: entries
// ("<2 hex>/<64 hex>", starting with the entry's magic), the running total
// and the temporary files of both. Anything else in the folder stays as it
// is. Trim keeps the
// folder under its size limit, dropping the entries used longest ago; the
// limit counts the space the files take on the disk (their allocated
// blocks), and a running total of it, kept in the folder's ".usage" file,
// spares walking every file until the total comes near the limit.
//
// The cache never takes the space a movie needs: it stores nothing while its
// disk is nearly full (less than keepFree free) but gives its space back,
// dropping the entries used longest ago until twice keepFree is free (or
// none is left); a write that finds the disk full drops every entry. Either
// way it stores nothing more for the rest of its life.
// Every failure of the folder only costs the cache its use: nothing throws.
// Thread-safe.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

using BlockKey = std::array<uint8_t, 32>;

struct CachedBlock {
    uint8_t kind = 0; // the block kind (BLOCK_JPEG or BLOCK_PACKED)
    std::vector<uint8_t> data;
};

class BlockCache {
public:
    static constexpr uint64_t kDefaultLimit = uint64_t(1) << 30;
    static constexpr uint64_t kDefaultKeepFree = uint64_t(512) << 20;
    // Moved whenever the form of the blocks an export makes changes (a test
    // pins the forms of a fixed set of blocks to it).
    static constexpr uint32_t kVersion = 5;

    explicit BlockCache(std::filesystem::path folder, uint64_t sizeLimit = kDefaultLimit,
        uint64_t keepFree = kDefaultKeepFree);
    ~BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // "$XDG_CACHE_HOME/Kelvo/blocks", or "~/.cache/Kelvo/blocks".
    static std::filesystem::path DefaultFolder();

    // A check of what an entry holds, beyond its hash: whether the block
    // serves its caller. It must depend on the block's kind and bytes alone.
    using Check = std::function<bool(const CachedBlock&)>;

    // The block stored under the key; none when there is none whole. With a
    // check, a block whose kind and bytes the process has neither stored nor
    // checked before (found by their hash, which Find computes anyway) is
    // checked first and, when it fails, not returned and removed, as a
    // damaged entry is: an entry rewritten with a matching hash is caught,
    // and an export after packing ahead in the same process checks nothing
    // again. The process remembers at most kRememberedBlocks blocks.
    std::optional<CachedBlock> Find(const BlockKey& key, const Check& check = {}) const;
    void Store(const BlockKey& key, const CachedBlock& block);
    static constexpr size_t kRememberedBlocks = size_t(1) << 18;
    // Forgets the blocks the process stored and checked, as a new process
    // would start: for the benchmarks.
    static void ForgetCheckedBlocks();
    // After an export's pass: gives the space back when the disk is nearly
    // full (see above); otherwise, when the running total says the folder
    // takes more than seven eighths of its limit (or there is no total yet),
    // walks it: removes temporary files older than an hour and, above seven
    // eighths, the entries used longest ago until it takes at most three
    // quarters.
    void Trim();

    const std::filesystem::path& Folder() const { return m_folder; }
    uint64_t Stores() const { return m_stores; }

    // SHA-256 of the bytes.
    static BlockKey Hash(std::span<const uint8_t> bytes);
    // SHA-256 of the parts one after the other, without joining them.
    static BlockKey Hash(std::initializer_list<std::span<const uint8_t>> parts);

private:
    struct Entry {
        std::string name; // 64 hex digits; its folder is named by the first two
        uint64_t allocated; // bytes of the disk the file takes
        int64_t used; // the time of its last use, in nanoseconds
    };

    // The descriptor of the cache's folder, opened once (and made first when
    // `make`); -1 with errno set when it cannot be used.
    int Root(bool make) const;
    bool NearlyFull(int root) const;
    // Gives the space back (every entry's when the disk was found full); a
    // walk of the folder.
    void GiveBack(bool everything);
    // Every entry, oldest use first, and their total; removes leftover
    // temporary files on the way.
    std::vector<Entry> Walk(int root, uint64_t& total) const;
    std::optional<uint64_t> ReadUsage(int root) const;
    void WriteUsage(int root, uint64_t total) const;

    std::filesystem::path m_folder;
    uint64_t m_limit;
    uint64_t m_keepFree;
    std::atomic<uint64_t> m_stores = 0;
    std::atomic<uint64_t> m_added = 0; // allocated bytes stored since the last Trim
    std::atomic<bool> m_full = false; // gave its space back: stores nothing more
    std::mutex m_walking;
    mutable std::mutex m_opening;
    mutable std::atomic<int> m_root = -1;
};

} // namespace kv
