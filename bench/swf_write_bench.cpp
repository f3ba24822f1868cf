// Writes a movie holding 100 MB of external blocks (bitmap, sound and video
// data are registered, not copied) and compares its throughput with writing
// the same bytes to a file in one plain fwrite, measured in the same run.
// Counter "ratio" = plain time / movie time: 1.0 means the movie writer costs
// nothing over the plain write; the aim is at least 0.8.

#include "swf/swf_control_tags.h"
#include "swf/swf_movie.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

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

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_MovieWithExternalBlocks(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> blocks(kBlockCount, std::vector<uint8_t>(kBlockSize));
    for (size_t b = 0; b < kBlockCount; ++b)
        for (size_t i = 0; i < kBlockSize; i += 4096)
            blocks[b][i] = uint8_t(b + i);
    std::vector<uint8_t> flat(kBlockSize * kBlockCount, 1);

    const auto folder = std::filesystem::temp_directory_path();
    const auto moviePath = folder / ("kv_bench_movie_" + std::to_string(::getpid()) + ".swf");
    const auto plainPath = folder / ("kv_bench_plain_" + std::to_string(::getpid()) + ".bin");

    auto writePlain = [&] {
        auto start = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(plainPath.c_str(), "wb");
        const bool ok = f && std::fwrite(flat.data(), 1, flat.size(), f) == flat.size();
        const bool closed = f && std::fclose(f) == 0;
        if (!ok || !closed)
            state.SkipWithError("plain write failed");
        return Seconds(start);
    };
    auto writeMovie = [&] {
        auto start = std::chrono::steady_clock::now();
        kv::SWFMovie movie;
        for (const auto& block : blocks) {
            movie.AddTag(std::make_unique<BlockTag>(block));
            movie.AddTag(std::make_unique<kv::FCTShowFrame>());
        }
        kv::SWFStream out;
        movie.Write(out, 16000, 12000, 10);
        std::FILE* f = std::fopen(moviePath.c_str(), "wb");
        const bool ok = f && out.WriteToFile(f);
        const bool closed = f && std::fclose(f) == 0;
        if (!ok || !closed)
            state.SkipWithError("movie write failed");
        return Seconds(start);
    };

    // One untimed round of each so that both start with warm caches; then
    // alternate which goes first so that neither always pays for the other.
    writePlain();
    writeMovie();
    double movieSeconds = 0;
    double plainSeconds = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        if (plainFirst) {
            plainSeconds += writePlain();
            movieSeconds += writeMovie();
        } else {
            movieSeconds += writeMovie();
            plainSeconds += writePlain();
        }
        plainFirst = !plainFirst;
    }
    std::filesystem::remove(plainPath);
    std::filesystem::remove(moviePath);
    const double mb = double(flat.size()) / 1e6 * double(state.iterations());
    state.counters["movie_MB/s"] = mb / movieSeconds;
    state.counters["plain_MB/s"] = mb / plainSeconds;
    state.counters["ratio"] = plainSeconds / movieSeconds;
}

} // namespace

BENCHMARK(BM_MovieWithExternalBlocks)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
