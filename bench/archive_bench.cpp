// Writing 100 MB through an Archive in memory, against inserting the same
// bytes into a plain std::vector: what the archive's checks and calls cost.
#include "platform/archive.h"
#include "ratio_reporter.h"

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kTotal = 100 * 1024 * 1024;
constexpr size_t kBlock = 64 * 1024;

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

// As the frame records write their fields: one int at a time.
void ArchiveWriteInt32(benchmark::State& state)
{
    for (auto _ : state) {
        kv::Archive ar = kv::Archive::forWriting();
        for (size_t i = 0; i < kTotal / 4; ++i)
            ar.writeInt32(int32_t(i));
        benchmark::DoNotOptimize(ar.bytes().data());
    }
    setBytes(state);
}

void VectorInsertInt32(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < kTotal / 4; ++i) {
            int32_t v = int32_t(i);
            auto p = reinterpret_cast<const uint8_t*>(&v);
            out.insert(out.end(), p, p + 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}

// As packed pictures are written: whole blocks.
void ArchiveWriteBlocks(benchmark::State& state)
{
    std::vector<uint8_t> block(kBlock, 0x5A);
    for (auto _ : state) {
        kv::Archive ar = kv::Archive::forWriting();
        for (size_t done = 0; done < kTotal; done += kBlock)
            ar.writeBytes(block.data(), block.size());
        benchmark::DoNotOptimize(ar.bytes().data());
    }
    setBytes(state);
}

void VectorInsertBlocks(benchmark::State& state)
{
    std::vector<uint8_t> block(kBlock, 0x5A);
    for (auto _ : state) {
        std::vector<uint8_t> out;
        for (size_t done = 0; done < kTotal; done += kBlock)
            out.insert(out.end(), block.begin(), block.end());
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}

BENCHMARK(ArchiveWriteInt32)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorInsertInt32)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveWriteBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorInsertBlocks)->Unit(benchmark::kMillisecond);

const bool kCompared = kvbench::compare("ArchiveWriteInt32", "VectorInsertInt32")
    && kvbench::compare("ArchiveWriteBlocks", "VectorInsertBlocks");

} // namespace

KV_BENCHMARK_MAIN()
