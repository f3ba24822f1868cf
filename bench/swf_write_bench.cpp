// The SWF movie writer against a plain write of the same bytes, both into a
// place that is not a disk, so that the disk's write-back does not decide the
// figure.
//
// The movie holds 100 blocks of 1 MiB registered as external data (the way
// bitmap, sound and video data are: referenced, not copied), a frame after
// each. Subject (MovieWrite): building the tags, SWFMovie::Write and
// SWFStream::WriteToFile into a FILE*. Baseline (PlainWrite): the finished
// movie's bytes, the same count, written from one buffer with fwrite in pieces
// of 1 MiB into the same kind of FILE*. The pieces match the blocks because
// glibc's memcpy copies a single call of 100 MB with non-temporal stores,
// which no 1 MiB block gets (in memory that alone made the baseline 1.7 times
// as fast; on tmpfs the pieces make no difference). Both sides use stdio's
// default buffering, close within the timing and never sync.
//
// Each pair runs on two destinations:
// - tmpfs: a file in /dev/shm (skipped when that is not a tmpfs with room),
//   removed after each round outside the timing so that the tmpfs does not fill;
// - memory: fmemopen over one buffer allocated and touched before the timing,
//   which leaves only the copying.
//
// Printed: ratio = movie time / plain time. The aim is that the movie writer
// reaches at least 0.8 of the plain write's speed, a ratio of at most 1.25.

#include "ratio_reporter.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_movie.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kBlockCount = 100;

// A definition tag whose body is its id and one block of someone else's memory.
class BlockTag : public kv::FDT {
public:
    explicit BlockTag(const std::vector<uint8_t>& block)
        : FDT(kv::NextCharacterId())
        , m_block(block)
    {
    }
    uint16_t TagCode() const override { return 21; }
    void Write(kv::SWFStream& s) const override
    {
        kv::SWFStream body;
        body.WriteWord(m_characterId);
        body.AppendExternal(m_block.data(), uint32_t(m_block.size()));
        s.WriteTag(TagCode(), body.Size(), &body);
    }

private:
    const std::vector<uint8_t>& m_block;
};

kv::SWFStream writeMovie(const std::vector<std::vector<uint8_t>>& blocks)
{
    kv::SWFMovie movie;
    for (const auto& block : blocks) {
        movie.AddTag(std::make_unique<BlockTag>(block));
        movie.AddTag(std::make_unique<kv::FCTShowFrame>());
    }
    kv::SWFStream out;
    movie.Write(out, 16000, 12000, 10);
    return out;
}

// The blocks, the movie's bytes for the baseline, and the memory destination
// (one byte over, for the terminating zero fmemopen adds on closing).
struct Fixture {
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t> movieBytes;
    std::vector<char> memory;

    Fixture()
        : blocks(kBlockCount, std::vector<uint8_t>(kBlockSize))
    {
        for (size_t b = 0; b < kBlockCount; ++b)
            for (size_t i = 0; i < kBlockSize; i += 4096)
                blocks[b][i] = uint8_t(b + i);
        movieBytes = writeMovie(blocks).ToBytes();
        memory.assign(movieBytes.size() + 1, 1);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

enum class Place { Tmpfs, Memory };

const fs::path kTmpfs = "/dev/shm";

// Empty when a file of the given size fits a tmpfs at kTmpfs, else why not.
std::string tmpfsProblem(size_t bytes)
{
    struct statfs info { };
    if (::statfs(kTmpfs.c_str(), &info) != 0 || info.f_type != TMPFS_MAGIC)
        return kTmpfs.string() + " is not a tmpfs";
    std::error_code error;
    const fs::space_info space = fs::space(kTmpfs, error);
    if (error || space.available < 2 * bytes)
        return kTmpfs.string() + " has no room for " + std::to_string(bytes >> 20) + " MiB";
    return {};
}

// Runs the timed rounds of one side: write(FILE*) must write the whole movie.
// Each round opens the destination, writes, and closes; a round fails when
// anything fails or the count of bytes written differs from the movie's.
template <class Write> void writeRounds(benchmark::State& state, Place place, const char* side, Write write)
{
    Fixture& fx = fixture();
    const size_t bytes = fx.movieBytes.size();
    if (place == Place::Tmpfs) {
        if (std::string problem = tmpfsProblem(bytes); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    const fs::path path = kTmpfs / ("kv_swf_write_bench_" + std::to_string(::getpid()) + "_" + side);
    auto round = [&] {
        std::FILE* f = place == Place::Tmpfs ? std::fopen(path.c_str(), "wb")
                                             : ::fmemopen(fx.memory.data(), fx.memory.size(), "wb");
        if (!f)
            return false;
        const bool written = write(f) && std::ftell(f) == long(bytes);
        return std::fclose(f) == 0 && written;
    };
    auto clear = [&] {
        std::error_code ignored;
        if (place == Place::Tmpfs)
            fs::remove(path, ignored);
    };

    // One untimed round so that every side starts warm.
    const bool warm = round();
    clear();
    if (!warm) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        const bool ok = round();
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void MovieWrite(benchmark::State& state, Place place)
{
    const auto& blocks = fixture().blocks;
    writeRounds(state, place, "movie.swf", [&](std::FILE* f) { return writeMovie(blocks).WriteToFile(f); });
}

void PlainWrite(benchmark::State& state, Place place)
{
    const auto& bytes = fixture().movieBytes;
    writeRounds(state, place, "plain.bin", [&](std::FILE* f) {
        for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
            const size_t n = std::min(kBlockSize, bytes.size() - at);
            if (std::fwrite(bytes.data() + at, 1, n, f) != n)
                return false;
        }
        return true;
    });
}

BENCHMARK_CAPTURE(PlainWrite, tmpfs, Place::Tmpfs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MovieWrite, tmpfs, Place::Tmpfs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainWrite, memory, Place::Memory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MovieWrite, memory, Place::Memory)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kCompared = kvbench::compare("MovieWrite/tmpfs/real_time", "PlainWrite/tmpfs/real_time")
    && kvbench::compare("MovieWrite/memory/real_time", "PlainWrite/memory/real_time");

} // namespace

KV_BENCHMARK_MAIN()
