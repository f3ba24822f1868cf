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
// do at the same time and wherever a writer was killed. Trim keeps the
// folder under its size limit, dropping the entries used longest ago.
// Every failure of the folder only costs the cache its use: nothing throws.
// Thread-safe.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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
    // Bumped whenever the form of the blocks an export makes changes.
    static constexpr uint32_t kVersion = 1;

    explicit BlockCache(std::filesystem::path folder, uint64_t sizeLimit = kDefaultLimit);

    // "$XDG_CACHE_HOME/Kelvo/blocks", or "~/.cache/Kelvo/blocks".
    static std::filesystem::path DefaultFolder();

    std::optional<CachedBlock> Find(const BlockKey& key) const;
    void Store(const BlockKey& key, const CachedBlock& block);
    // Removes the entries used longest ago until the folder holds at most
    // three quarters of the limit, and temporary files older than an hour.
    void Trim();

    const std::filesystem::path& Folder() const { return m_folder; }
    uint64_t Stores() const { return m_stores; }

    // SHA-256 of the bytes.
    static BlockKey Hash(std::span<const uint8_t> bytes);

private:
    std::filesystem::path EntryPath(const BlockKey& key) const;

    std::filesystem::path m_folder;
    uint64_t m_limit;
    std::atomic<uint64_t> m_stores = 0;
};

} // namespace kv
