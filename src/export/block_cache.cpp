#include "export/block_cache.h"

#include "platform/atomic_file.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = { 'K', 'V', 'B', 'L', 'O', 'C', 'K', 0 };
// magic, version, key, kind + 3 spare bytes, payload length, payload hash
constexpr size_t kHeaderSize = 8 + 4 + 32 + 4 + 4 + 32;
constexpr uint32_t kMaxPayload = 64u << 20;
constexpr const char* kTempPrefix = ".tmp-";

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

BlockCache::BlockCache(fs::path folder, uint64_t sizeLimit)
    : m_folder(std::move(folder))
    , m_limit(sizeLimit)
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
    // SHA-256 through libcrypto, which uses the processor's SHA instructions
    // where it has them: the hash is most of an export's cost once the cache
    // holds its blocks.
    BlockKey key {};
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), key.data(), &size, EVP_sha256(), nullptr)
        || size != key.size())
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
    if (m_folder.empty() || block.data.size() > kMaxPayload)
        return;
    const fs::path path = EntryPath(key);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        return;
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
    if (fd.get() < 0)
        return;
    const bool written = writeAll(fd.get(), header, kHeaderSize)
        && writeAll(fd.get(), block.data.data(), block.data.size()) && fd.close();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return;
    }
    ++m_stores;
}

void BlockCache::Trim()
{
    if (m_folder.empty())
        return;
    struct Entry {
        fs::path path;
        uint64_t size;
        fs::file_time_type used;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::recursive_directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code e;
        if (!it->is_regular_file(e) || e)
            continue;
        const uint64_t size = it->file_size(e);
        const auto used = it->last_write_time(e);
        if (e)
            continue;
        if (it->path().filename().string().starts_with(kTempPrefix)) {
            // Left by a writer that was killed; one still writing is younger.
            if (now - used > std::chrono::hours(1))
                fs::remove(it->path(), e);
            continue;
        }
        entries.push_back({ it->path(), size, used });
        total += size;
    }
    if (total <= m_limit)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    const uint64_t aim = m_limit / 4 * 3;
    for (const Entry& e : entries) {
        if (total <= aim)
            break;
        std::error_code ignored;
        if (fs::remove(e.path, ignored))
            total -= e.size;
    }
}

} // namespace kv
