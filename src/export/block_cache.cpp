#include "export/block_cache.h"

#include "platform/atomic_file.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = { 'K', 'V', 'B', 'L', 'O', 'C', 'K', 0 };
// magic, version, key, kind + 3 spare bytes, payload length, payload hash
constexpr size_t kHeaderSize = 8 + 4 + 32 + 4 + 4 + 32;
constexpr uint32_t kMaxPayload = 64u << 20;
constexpr const char* kTempPrefix = ".tmp-";
// The running total of the entries' allocated bytes, as decimal text.
constexpr const char* kUsageName = ".usage";

// The bytes of the disk a file takes.
uint64_t allocatedBytes(const struct stat& st)
{
    return uint64_t(st.st_blocks) * 512;
}

bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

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

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the close reports a failed write.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

BlockCache::BlockCache(fs::path folder, uint64_t sizeLimit, uint64_t keepFree)
    : m_folder(std::move(folder))
    , m_limit(sizeLimit)
    , m_keepFree(keepFree)
{
}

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

BlockKey BlockCache::Hash(std::span<const uint8_t> bytes)
{
    return Hash({ bytes });
}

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

fs::path BlockCache::EntryPath(const BlockKey& key) const
{
    const std::string name = hex(key);
    return m_folder / name.substr(0, 2) / name;
}

std::optional<CachedBlock> BlockCache::Find(const BlockKey& key) const
{
    if (m_folder.empty())
        return std::nullopt;
    const fs::path path = EntryPath(key);
    Fd fd(OpenRegularFile(path, O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st { };
    uint8_t header[kHeaderSize];
    bool good = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(kHeaderSize)
        && readAll(fd.get(), header, kHeaderSize) && std::memcmp(header, kMagic, 8) == 0
        && getU32(header + 8) == kVersion && std::memcmp(header + 12, key.data(), key.size()) == 0;
    const uint32_t length = good ? getU32(header + 48) : 0;
    good = good && length <= kMaxPayload && uint64_t(st.st_size) == kHeaderSize + uint64_t(length);
    CachedBlock block;
    if (good) {
        block.kind = header[44];
        block.data.resize(length);
        good = readAll(fd.get(), block.data.data(), length)
            && std::memcmp(Hash(block.data).data(), header + 52, 32) == 0;
    }
    if (!good) {
        // Damaged, foreign or from another version: the caller makes the
        // block again and stores the good form in its place.
        std::error_code ignored;
        fs::remove(path, ignored);
        return std::nullopt;
    }
    // The time of last use decides what Trim drops first.
    ::futimens(fd.get(), nullptr);
    return block;
}

void BlockCache::Store(const BlockKey& key, const CachedBlock& block)
{
    if (m_folder.empty() || block.data.size() > kMaxPayload || m_full)
        return;
    const fs::path path = EntryPath(key);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        if (diskFull(error.value()))
            GiveBack(true);
        return;
    }
    if (NearlyFull()) {
        GiveBack(false);
        return;
    }
    uint8_t header[kHeaderSize] {};
    std::memcpy(header, kMagic, 8);
    putU32(header + 8, kVersion);
    std::memcpy(header + 12, key.data(), key.size());
    header[44] = block.kind;
    putU32(header + 48, uint32_t(block.data.size()));
    const BlockKey payloadHash = Hash(block.data);
    std::memcpy(header + 52, payloadHash.data(), payloadHash.size());

    static std::atomic<uint64_t> counter = 0;
    const fs::path temp = path.parent_path()
        / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
            + path.filename().string().substr(0, 16));
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        if (diskFull(errno))
            GiveBack(true);
        return;
    }
    struct stat st { };
    errno = 0;
    const bool written = writeAll(fd.get(), header, kHeaderSize)
        && writeAll(fd.get(), block.data.data(), block.data.size()) && ::fstat(fd.get(), &st) == 0
        && fd.close();
    const int writeError = errno;
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        if (!written && diskFull(writeError))
            GiveBack(true);
        return;
    }
    m_added += allocatedBytes(st);
    ++m_stores;
}

bool BlockCache::NearlyFull() const
{
    struct statvfs disk { };
    return ::statvfs(m_folder.c_str(), &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < m_keepFree;
}

std::vector<BlockCache::Entry> BlockCache::Walk(uint64_t& total) const
{
    std::vector<Entry> entries;
    total = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::recursive_directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        struct stat st { };
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::error_code e;
        const auto used = it->last_write_time(e);
        if (e)
            continue;
        if (it->path().filename().string().starts_with(kTempPrefix)) {
            // Left by a writer that was killed; one still writing is younger.
            if (now - used > std::chrono::hours(1))
                fs::remove(it->path(), e);
            continue;
        }
        if (it.depth() == 0)
            continue; // the running total
        entries.push_back({ it->path(), allocatedBytes(st), used });
        total += allocatedBytes(st);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    return entries;
}

std::optional<uint64_t> BlockCache::ReadUsage() const
{
    Fd fd(::open((m_folder / kUsageName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st { };
    char text[24] {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
        || st.st_size >= off_t(sizeof text)
        || !readAll(fd.get(), reinterpret_cast<uint8_t*>(text), size_t(st.st_size)))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long total = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0')
        return std::nullopt;
    return uint64_t(total);
}

void BlockCache::WriteUsage(uint64_t total) const
{
    static std::atomic<uint64_t> counter = 0;
    const fs::path temp = m_folder
        / (std::string(kTempPrefix) + "usage-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter++));
    const std::string text = std::to_string(total);
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return;
    if (!writeAll(fd.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size()) || !fd.close()
        || ::rename(temp.c_str(), (m_folder / kUsageName).c_str()) != 0)
        ::unlink(temp.c_str());
}

void BlockCache::GiveBack(bool everything)
{
    m_full = true;
    std::lock_guard walking(m_walking);
    uint64_t total = 0;
    const std::vector<Entry> entries = Walk(total);
    m_added = 0;
    for (const Entry& e : entries) {
        struct statvfs disk { };
        if (!everything && ::statvfs(m_folder.c_str(), &disk) == 0
            && uint64_t(disk.f_bavail) * disk.f_frsize >= 2 * m_keepFree)
            break;
        std::error_code ignored;
        if (fs::remove(e.path, ignored))
            total -= e.allocated;
    }
    WriteUsage(total);
}

void BlockCache::Trim()
{
    if (m_folder.empty())
        return;
    if (NearlyFull()) {
        GiveBack(false);
        return;
    }
    std::lock_guard walking(m_walking);
    const uint64_t added = m_added.exchange(0);
    const std::optional<uint64_t> usage = ReadUsage();
    const uint64_t near = m_limit / 8 * 7, aim = m_limit / 4 * 3;
    if (usage && *usage + added <= near) {
        if (added)
            WriteUsage(*usage + added);
        return;
    }
    // No total yet (a new folder, or one an older version filled), or near
    // the limit: count what the files take.
    std::error_code error;
    if (!fs::is_directory(m_folder, error))
        return;
    uint64_t total = 0;
    const std::vector<Entry> entries = Walk(total);
    if (total > near) {
        for (const Entry& e : entries) {
            if (total <= aim)
                break;
            std::error_code ignored;
            if (fs::remove(e.path, ignored))
                total -= e.allocated;
        }
    }
    WriteUsage(total);
}

} // namespace kv
