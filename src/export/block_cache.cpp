/*
 * Keeps blocks as one file each, named by the key in hex and grouped in folders by the first two
 * digits. Store writes a temporary file and renames it into place, so a reader meets whole
 * entries; Find checks header, length and payload hash before serving one, and renews its
 * modification time. Trim holds the folder under its limit by means of a saved running total,
 * walking the files only when that total is absent or near the limit, and drops the least recently
 * used first. When the disk itself runs short, GiveBack frees space and ends storing for this
 * object. Files are recognised by name and content before they are removed, so that foreign files
 * in the folder stay.
 */
#include "export/block_cache.h"

#include "platform/atomic_file.h"
#include "platform/folder_handle.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = { 'K', 'V', 'B', 'L', 'O', 'C', 'K', 0 };
// magic, version, key, kind + 3 spare bytes, payload length, payload hash
constexpr size_t kHeaderSize = 8 + 4 + 32 + 4 + 4 + 32;
// 64 MiB, applied both when storing and when reading a length from a header.
constexpr uint32_t kMaxPayload = 64u << 20;
constexpr const char* kTempPrefix = ".tmp-";
// The running total of the entries' allocated bytes, as decimal text.
constexpr const char* kUsageName = ".usage";
constexpr const char* kUsageTempPrefix = ".tmp-usage-";
// The largest 64-bit total has 20 digits, so a valid one always fits with room for the terminating
// zero.
constexpr size_t kUsageMaxLength = 24;

// The bytes of the disk a file takes.
uint64_t allocatedBytes(const struct stat& st)
{
    // st_blocks counts units of 512 bytes whatever the file system's block size; a 100-byte file
    // in one 4096-byte block counts as 4096.
    return uint64_t(st.st_blocks) * 512;
}

// A used-up quota is treated like a full disk, since removing entries helps in both cases.
bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Lowest byte first, whatever the processor's own order, so getU32 reads the value back on any
// machine.
void putU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

uint32_t getU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

std::string hex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reads up to `size` bytes; false on an error or a short file.
bool readAll(int fd, uint8_t* out, size_t size)
{
    // One read may return fewer bytes than asked, so the loop goes on until all have come; a
    // return of 0 before that means the file is too short.
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= size_t(got);
    }
    return true;
}

using Fd = UniqueFd;

bool isHex(std::string_view text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isNumber(std::string_view text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cache's names: entries "<2 hex>/<64 hex>" (the folder named by the
// entry's first two digits), their temporary files ".tmp-<pid>-<n>-<16
// hex>" beside them, the running total and its temporary files
// ".tmp-usage-<pid>-<n>" in the cache's folder.
bool isFolderName(std::string_view name)
{
    return name.size() == 2 && isHex(name);
}

// The folder must match because Find and removeEntry derive it from the name; an entry lying in
// another folder would never be found by them.
bool isEntryName(std::string_view folder, std::string_view name)
{
    return name.size() == 64 && isHex(name) && name.substr(0, 2) == folder;
}

// "<pid>-<n>", then "-<hex digits>" when `hexDigits`.
bool isTemporaryTail(std::string_view rest, size_t hexDigits)
{
    const size_t pid = rest.find('-');
    if (pid == std::string_view::npos || !isNumber(rest.substr(0, pid)))
        return false;
    rest.remove_prefix(pid + 1);
    if (hexDigits == 0)
        return isNumber(rest);
    const size_t count = rest.find('-');
    // For "12-3-" followed by 16 hex digits, rest is by now "3-" and the digits: count is 1 and
    // the size must be 1 + 1 + 16 = 18.
    return count != std::string_view::npos && isNumber(rest.substr(0, count))
        && rest.size() == count + 1 + hexDigits && isHex(rest.substr(count + 1));
}

bool isEntryTemporaryName(std::string_view name)
{
    return name.starts_with(kTempPrefix) && isTemporaryTail(name.substr(std::strlen(kTempPrefix)), 16);
}

// These names also begin with kTempPrefix, but "usage" is not a number, so isEntryTemporaryName
// refuses them and the two kinds never mix.
bool isUsageTemporaryName(std::string_view name)
{
    return name.starts_with(kUsageTempPrefix)
        && isTemporaryTail(name.substr(std::strlen(kUsageTempPrefix)), 0);
}

// What the cache's files hold. A temporary file may be cut short (its
// writer killed): what it holds is the start of what it was to hold.
enum class Holds { Entry, EntryStart, Total, TotalStart };

// Reads with pread from offset 0, so it works on a descriptor that has already been read from and
// leaves its position alone.
bool holds(int fd, const struct stat& st, Holds what)
{
    if (what == Holds::Entry || what == Holds::EntryStart) {
        // A temporary file of 3 bytes is compared with the first 3 bytes of the magic; an empty
        // one passes, as its writer may have stopped before the first write.
        const size_t length
            = what == Holds::Entry ? sizeof kMagic : size_t(std::min<off_t>(st.st_size, sizeof kMagic));
        uint8_t start[sizeof kMagic];
        return st.st_size >= off_t(length) && ::pread(fd, start, length, 0) == ssize_t(length)
            && std::memcmp(start, kMagic, length) == 0;
    }
    char text[kUsageMaxLength];
    if (st.st_size >= off_t(sizeof text) || (what == Holds::Total && st.st_size == 0))
        return false;
    const size_t length = size_t(st.st_size);
    // isNumber refuses empty text, so comparing with length > 0 lets an empty file pass; only
    // TotalStart gets here with one.
    return ::pread(fd, text, length, 0) == ssize_t(length)
        && isNumber(std::string_view(text, length)) == (length > 0);
}

// Whether name in the folder is a regular file of the cache's holding what.
bool isOwn(int folder, const char* name, Holds what)
{
    Fd fd(OpenRegularFileAt(folder, name, O_NOFOLLOW));
    struct stat st { };
    return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && holds(fd.get(), st, what);
}

void removeOwn(int folder, const char* name, Holds what)
{
    if (isOwn(folder, name, what))
        ::unlinkat(folder, name, 0);
}

// Renames temp to name in the folder, replacing only a file of the cache's
// own holding what: a file of someone else's at the name stays, and the
// temporary one is not placed.
bool place(int folder, const char* temp, const char* name, Holds what)
{
    // Placing and testing that the name is free are a single step here, so a file that appears at
    // the last moment is not overwritten.
    if (::renameat2(folder, temp, folder, name, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system that cannot rename without replacing.
        struct stat st { };
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return ::renameat(folder, temp, folder, name) == 0;
    } else if (errno != EEXIST) {
        return false;
    }
    // Reached when the name is taken: an earlier entry or total of the cache is replaced, anything
    // else makes the call fail and the caller removes its temporary file.
    return isOwn(folder, name, what) && ::renameat(folder, temp, folder, name) == 0;
}

// The blocks (kind and bytes, by their hash) that the process stored or
// found checked. Never destroyed: packers retired at the exit still use it
// while the process's static objects go.
class CheckedBlocks {
public:
    static CheckedBlocks& Instance()
    {
        static CheckedBlocks* blocks = new CheckedBlocks;
        return *blocks;
    }
    bool Has(uint8_t kind, const BlockKey& hash)
    {
        std::lock_guard hold(m_lock);
        return m_blocks.contains(Block { hash, kind });
    }
    void Add(uint8_t kind, const BlockKey& hash)
    {
        std::lock_guard hold(m_lock);
        if (m_blocks.size() >= BlockCache::kRememberedBlocks)
            m_blocks.clear(); // checked again when next found
        m_blocks.insert(Block { hash, kind });
    }
    void Clear()
    {
        std::lock_guard hold(m_lock);
        m_blocks.clear();
    }

private:
    // The kind is part of the identity: the same bytes under another kind have to pass the check
    // again.
    struct Block {
        BlockKey hash;
        uint8_t kind;
        bool operator==(const Block&) const = default;
    };
    struct BlockHash {
        size_t operator()(const Block& b) const
        {
            // The first bytes of a SHA-256 are already evenly spread, so they serve as the bucket
            // hash; equality still compares the whole block.
            size_t h;
            std::memcpy(&h, b.hash.data(), sizeof h);
            return h ^ b.kind;
        }
    };
    std::mutex m_lock;
    std::unordered_set<Block, BlockHash> m_blocks;
};

int64_t modifiedNs(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

BlockCache::BlockCache(fs::path folder, uint64_t sizeLimit, uint64_t keepFree)
    : m_folder(folder.lexically_normal())
    , m_limit(sizeLimit)
    , m_keepFree(keepFree)
{
    // A path ending in a slash has an empty last name; "/c/Kelvo/blocks/" becomes
    // "/c/Kelvo/blocks", so that Root can split off two real names. The bare root "/" is left as
    // it is.
    if (!m_folder.has_filename() && m_folder.has_relative_path())
        m_folder = m_folder.parent_path();
}

BlockCache::~BlockCache()
{
    if (const int root = m_root.load(); root >= 0)
        ::close(root);
}

// A relative XDG_CACHE_HOME is ignored in favour of HOME. With neither usable the path is empty,
// and a cache made with it finds and stores nothing.
fs::path BlockCache::DefaultFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path base;
    if (cache && *cache == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = fs::path(home) / ".cache";
    }
    return base / "Kelvo" / "blocks";
}

int BlockCache::Root(bool make) const
{
    if (const int root = m_root.load(); root >= 0)
        return root;
    std::lock_guard opening(m_opening);
    // Looked at again under the lock, because another thread may have opened the folder meanwhile;
    // opening it twice would lose one descriptor.
    if (const int root = m_root.load(); root >= 0)
        return root;
    // The last two folders are the cache's own ("Kelvo/blocks"); those
    // above are the user's.
    fs::path base = m_folder;
    std::vector<fs::path> own;
    // "/c/Kelvo/blocks" gives own = { "Kelvo", "blocks" } and base = "/c". Only base is opened as
    // an ordinary path; the own folders go through OpenOwnFolder one at a time.
    while (own.size() < 2 && base.has_filename()) {
        own.insert(own.begin(), base.filename());
        base = base.parent_path();
    }
    if (own.empty()
        || std::any_of(own.begin(), own.end(), [](const fs::path& n) { return n == "." || n == ".."; })) {
        // Store looks at errno after a failure to tell a full disk from other causes, so it must
        // not hold an old value here.
        errno = EINVAL;
        return -1;
    }
    if (base.empty())
        base = ".";
    Fd at(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0 && errno == ENOENT && make) {
        std::error_code error;
        fs::create_directories(base, error);
        at.reset(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (const fs::path& name : own) {
        if (at.get() < 0)
            return -1;
        // The argument is evaluated before reset closes the old descriptor, so the parent is still
        // open while its child is being opened.
        at.reset(OpenOwnFolder(at.get(), name.c_str(), make));
    }
    if (at.get() >= 0)
        m_root = at.get();
    // Ownership passes to m_root, which the destructor closes; without the release, at would close
    // the descriptor on return.
    return at.release();
}

BlockKey BlockCache::Hash(std::span<const uint8_t> bytes)
{
    return Hash({ bytes });
}

// The parts are hashed as one run of bytes and their boundaries do not count: "ab", "c" gives the
// same key as "a", "bc". Throws rather than return a key that is not a hash.
BlockKey BlockCache::Hash(std::initializer_list<std::span<const uint8_t>> parts)
{
    // SHA-256 through libcrypto, which uses the processor's SHA instructions
    // where it has them: the hash is most of an export's cost once the cache
    // holds its blocks.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    BlockKey key {};
    unsigned int size = 0;
    bool hashed = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    for (std::span<const uint8_t> part : parts)
        hashed = hashed && EVP_DigestUpdate(context.get(), part.data(), part.size());
    if (!hashed || !EVP_DigestFinal_ex(context.get(), key.data(), &size) || size != key.size())
        throw std::runtime_error("SHA-256 is not available");
    return key;
}

void BlockCache::ForgetCheckedBlocks()
{
    CheckedBlocks::Instance().Clear();
}

std::optional<CachedBlock> BlockCache::Find(const BlockKey& key, const Check& check) const
{
    // A lookup makes no folders; a cache that does not exist yet is simply a miss.
    const int root = Root(false);
    if (root < 0)
        return std::nullopt;
    const std::string name = hex(key);
    Fd folder(OpenOwnFolder(root, name.substr(0, 2).c_str(), false));
    if (folder.get() < 0)
        return std::nullopt;
    Fd fd(OpenRegularFileAt(folder.get(), name.c_str(), O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st { };
    uint8_t header[kHeaderSize];
    // The order matters: the header is compared only after it was read in full. The key inside
    // must match as well, so an entry renamed to another key is refused.
    bool good = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(kHeaderSize)
        && readAll(fd.get(), header, kHeaderSize) && std::memcmp(header, kMagic, 8) == 0
        && getU32(header + 8) == kVersion && std::memcmp(header + 12, key.data(), key.size()) == 0;
    const uint32_t length = good ? getU32(header + 48) : 0;
    // The length must agree exactly with the file's size before it sizes the buffer, so a damaged
    // length cannot cause a large allocation, and cut or extended files fail.
    good = good && length <= kMaxPayload && uint64_t(st.st_size) == kHeaderSize + uint64_t(length);
    CachedBlock block;
    if (good) {
        block.kind = header[44];
        block.data.resize(length);
        const bool read = readAll(fd.get(), block.data.data(), length);
        const BlockKey hash = read ? Hash(block.data) : BlockKey {};
        good = read && std::memcmp(hash.data(), header + 52, 32) == 0;
        // The caller's check runs once per kind and content in the process, until the remembered
        // set is cleared; the hash above is compared every time. Without a check the block is
        // served on its hash alone and not remembered.
        if (good && check && !CheckedBlocks::Instance().Has(block.kind, hash)) {
            good = check(block);
            if (good)
                CheckedBlocks::Instance().Add(block.kind, hash);
        }
    }
    if (!good) {
        // Damaged, from another version or failing the check: the caller
        // makes the block again and stores the good form in its place. A file that is no entry at
        // all is not the cache's to remove.
        if (holds(fd.get(), st, Holds::Entry))
            ::unlinkat(folder.get(), name.c_str(), 0);
        return std::nullopt;
    }
    // The time of last use decides what Trim drops first.
    ::futimens(fd.get(), nullptr);
    return block;
}

// Failures are silent, as the caller still holds the block and only a later lookup misses. Nothing
// is written once m_full is set.
void BlockCache::Store(const BlockKey& key, const CachedBlock& block)
{
    if (m_folder.empty() || block.data.size() > kMaxPayload || m_full)
        return;
    const int root = Root(true);
    const std::string name = hex(key);
    Fd folder(root >= 0 ? OpenOwnFolder(root, name.substr(0, 2).c_str(), true) : -1);
    if (folder.get() < 0) {
        if (diskFull(errno))
            GiveBack(true);
        return;
    }
    // Tested before writing, so that the cache gives space back instead of taking the last of it.
    if (NearlyFull(root)) {
        GiveBack(false);
        return;
    }
    // Offsets: magic 0, version 8, key 12, kind 44, payload length 48, payload hash 52, 84 bytes
    // in all. The three bytes after the kind stay zero.
    uint8_t header[kHeaderSize] {};
    std::memcpy(header, kMagic, 8);
    putU32(header + 8, kVersion);
    std::memcpy(header + 12, key.data(), key.size());
    header[44] = block.kind;
    putU32(header + 48, uint32_t(block.data.size()));
    const BlockKey payloadHash = Hash(block.data);
    std::memcpy(header + 52, payloadHash.data(), payloadHash.size());
    // Made by the caller: it serves as it is.
    CheckedBlocks::Instance().Add(block.kind, payloadHash);

    // Shared by all caches of the process; with the process id it keeps writers' names apart, and
    // O_EXCL refuses a name that exists anyway.
    static std::atomic<uint64_t> counter = 0;
    const std::string temp = std::string(kTempPrefix) + std::to_string(::getpid()) + "-"
        + std::to_string(counter++) + "-" + name.substr(0, 16);
    Fd fd(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        if (diskFull(errno))
            GiveBack(true);
        return;
    }
    struct stat st { };
    errno = 0;
    // fstat has to come before close, which ends the descriptor. The result of close counts too,
    // since a file system may report a failed write only then.
    const bool written = WriteAll(fd.get(), header, kHeaderSize)
        && WriteAll(fd.get(), block.data.data(), block.data.size()) && ::fstat(fd.get(), &st) == 0
        && fd.close();
    // Saved at once, because place and unlinkat may change errno before it is examined.
    const int writeError = errno;
    if (!written || !place(folder.get(), temp.c_str(), name.c_str(), Holds::Entry)) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        if (!written && diskFull(writeError))
            GiveBack(true);
        return;
    }
    // Counted only when the file is in place; Trim adds this sum to the saved total.
    m_added += allocatedBytes(st);
    ++m_stores;
}

// Counts the space open to ordinary users, not the blocks reserved for the system. If the disk
// cannot be asked, it is taken as not full.
bool BlockCache::NearlyFull(int root) const
{
    struct statvfs disk { };
    return ::fstatvfs(root, &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < m_keepFree;
}

// Returns the entries with the longest unused first and sets total to the sum of their allocated
// bytes. Temporary files older than an hour are removed on the way and not counted.
std::vector<BlockCache::Entry> BlockCache::Walk(int root, uint64_t& total) const
{
    std::vector<Entry> entries;
    total = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Left by a writer that was killed; one still writing is younger.
    const auto leftOver = [at = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec](const struct stat& st) {
        return at - modifiedNs(st) > int64_t(3600) * 1000000000;
    };
    for (const std::string& folderName : NamesIn(root)) {
        struct stat st { };
        if (isUsageTemporaryName(folderName)) {
            if (::fstatat(root, folderName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && leftOver(st))
                removeOwn(root, folderName.c_str(), Holds::TotalStart);
            continue;
        }
        if (!isFolderName(folderName))
            continue;
        Fd folder(OpenOwnFolder(root, folderName.c_str(), false));
        if (folder.get() < 0)
            continue;
        for (const std::string& name : NamesIn(folder.get())) {
            if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (isEntryTemporaryName(name)) {
                if (leftOver(st))
                    removeOwn(folder.get(), name.c_str(), Holds::EntryStart);
            } else if (isEntryName(folderName, name) && isOwn(folder.get(), name.c_str(), Holds::Entry)) {
                entries.push_back({ name, allocatedBytes(st), modifiedNs(st) });
                total += allocatedBytes(st);
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    return entries;
}

namespace {

// Returns false when nothing was removed, and the callers then leave their total as it was.
bool removeEntry(int root, const std::string& name)
{
    Fd folder(OpenOwnFolder(root, name.substr(0, 2).c_str(), false));
    return folder.get() >= 0 && ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

} // namespace

std::optional<uint64_t> BlockCache::ReadUsage(int root) const
{
    Fd fd(OpenRegularFileAt(root, kUsageName, O_NOFOLLOW));
    struct stat st { };
    // Zero-filled, and the size is held below the array's, so strtoull always meets a terminator.
    char text[kUsageMaxLength] {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_size <= 0 || st.st_size >= off_t(sizeof text)
        || !readAll(fd.get(), reinterpret_cast<uint8_t*>(text), size_t(st.st_size)))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long total = std::strtoull(text, &end, 10);
    // Text after the digits or a number too large for the type yields no total, which makes Trim
    // count the files.
    if (errno != 0 || end == text || *end != '\0')
        return std::nullopt;
    return uint64_t(total);
}

// Written aside and renamed, so a reader sees the old total or the new one, never half a number.
// On failure the old one remains.
void BlockCache::WriteUsage(int root, uint64_t total) const
{
    static std::atomic<uint64_t> counter = 0;
    const std::string temp
        = std::string(kUsageTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const std::string text = std::to_string(total);
    Fd fd(::openat(root, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return;
    if (!WriteAll(fd.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size()) || !fd.close()
        || !place(root, temp.c_str(), kUsageName, Holds::Total))
        ::unlinkat(root, temp.c_str(), 0);
}

void BlockCache::GiveBack(bool everything)
{
    // Set before the walk, so other threads stop storing while entries are being removed.
    m_full = true;
    const int root = Root(false);
    if (root < 0)
        return;
    std::lock_guard walking(m_walking);
    uint64_t total = 0;
    const std::vector<Entry> entries = Walk(root, total);
    // The walk has just counted the files on disk, so the bytes added before it must not be added
    // again.
    m_added = 0;
    for (const Entry& e : entries) {
        struct statvfs disk { };
        // Removal starts below m_keepFree but ends only at twice that, leaving some distance
        // before space is short again. With everything set, all entries go.
        if (!everything && ::fstatvfs(root, &disk) == 0
            && uint64_t(disk.f_bavail) * disk.f_frsize >= 2 * m_keepFree)
            break;
        if (removeEntry(root, e.name))
            total -= e.allocated;
    }
    WriteUsage(root, total);
}

void BlockCache::Trim()
{
    const int root = Root(false);
    if (root < 0)
        return;
    // Done before taking m_walking, which GiveBack takes itself.
    if (NearlyFull(root)) {
        GiveBack(false);
        return;
    }
    std::lock_guard walking(m_walking);
    // Read and cleared in one step, so bytes that a Store adds from now on are kept for the next
    // Trim.
    const uint64_t added = m_added.exchange(0);
    const std::optional<uint64_t> usage = ReadUsage(root);
    // For a limit of 800 these are 700 and 600. Dividing first keeps a very large limit from
    // overflowing.
    const uint64_t near = m_limit / 8 * 7, aim = m_limit / 4 * 3;
    // The usual case: the total is brought up to date without touching the entries.
    if (usage && *usage + added <= near) {
        if (added)
            WriteUsage(root, *usage + added);
        return;
    }
    // No total yet (a new folder, or one an older version filled), or near
    // the limit: count what the files take.
    uint64_t total = 0;
    const std::vector<Entry> entries = Walk(root, total);
    // Going down to aim, not just below near, means many stores fit before the next walk. With the
    // limit at 800, a total of 710 is cut to 600 or less.
    if (total > near) {
        for (const Entry& e : entries) {
            if (total <= aim)
                break;
            if (removeEntry(root, e.name))
                total -= e.allocated;
        }
    }
    WriteUsage(root, total);
}

} // namespace kv
