// Reading and writing the frame and track records of a project: 1000 frames of
// 7 blocks of 2 KiB, and a track of 50,000 samples. The baselines copy the same
// bytes with plain memcpy into the same kind of buffers: what the records'
// field-by-field work and checks cost on top of moving the bytes.
#include "core/document/archive_version.h"
#include "core/document/mouse_track.h"
#include "core/document/rect_item.h"
#include "ratio_reporter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds one fixed set of frames and one track, serialises each once through kv::Archive, and lets
// the benchmarks share the resulting bytes through function-local statics. The write pair starts
// from the frames in memory, and the read pairs start from the stored bytes. The memcpy readers
// walk those bytes with hard-coded sizes and offsets, so a change to the record layout must be
// carried into them by hand. Both sides of a pair report throughput against the same stored size.
constexpr int kFrames = 1000;
constexpr size_t kBlockBytes = 2048;
constexpr int kSamples = 50000;

std::vector<std::unique_ptr<kv::rect_item>> makeFrames()
{
    std::vector<std::unique_ptr<kv::rect_item>> frames;
    for (int f = 0; f < kFrames; ++f) {
        auto item = std::make_unique<kv::rect_item>();
        item->count = 7;
        item->time = uint32_t(f) * 100;
        for (int b = 0; b < 7; ++b) {
            item->rects[b] = kv::Rect { b, f, b + 32, f + 16 };
            // The fill value wraps at 256: frame 255 gives block 0 the byte 255 and block 1 the
            // byte 0.
            item->data[b].assign(kBlockBytes, uint8_t(f + b));
        }
        frames.push_back(std::move(item));
    }
    return frames;
}

const std::vector<std::unique_ptr<kv::rect_item>>& frames()
{
    static const auto all = makeFrames();
    return all;
}

const std::vector<uint8_t>& storedFrames()
{
    // Built on the first call and kept for the whole run. The records lie back to back with no
    // count written here, so readers rely on kFrames to know where to stop.
    static const std::vector<uint8_t> bytes = [] {
        kv::Archive ar = kv::Archive::forWriting();
        for (const auto& f : frames())
            f->serialize(ar);
        return ar.takeBytes();
    }();
    return bytes;
}

// With both heads a record of 7 blocks takes 6 + 7 * (21 + 2048) = 14489 bytes, the stride
// FramesReadMemcpy moves by per frame.
constexpr size_t kRecordHead = 1 + 1 + 4; // count, stored_blocks, time
constexpr size_t kBlockHead = 1 + 16 + 4; // kind, rectangle, size

void setBytes(benchmark::State& state, size_t bytes)
{
    // Call this after the timing loop, when the iteration count is final; the product is formed in
    // 64 bits because bytes times iterations can pass the 32-bit range.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void FramesWrite(benchmark::State& state)
{
    storedFrames(); // made before the clock runs
    for (auto _ : state) {
        kv::Archive ar = kv::Archive::forWriting();
        for (const auto& f : frames())
            f->serialize(ar);
        benchmark::DoNotOptimize(ar.bytes().data());
    }
    setBytes(state, storedFrames().size());
}

void FramesWriteMemcpy(benchmark::State& state)
{
    storedFrames();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        // Zeros stand in for both heads: the buffer has the larger block head's 21 bytes, so the 6
        // of the record head fit too.
        uint8_t head[kBlockHead] = {};
        for (const auto& f : frames()) {
            out.insert(out.end(), head, head + kRecordHead);
            for (int b = 0; b < 7; ++b) {
                out.insert(out.end(), head, head + kBlockHead);
                out.insert(out.end(), f->data[b].begin(), f->data[b].end());
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, storedFrames().size());
}

void FramesRead(benchmark::State& state)
{
    // Declared ahead of the loop so that it stays in scope for every serialize call below.
    kv::ScopedArchiveVersion version(kv::kCurrentFileVersion);
    storedFrames();
    for (auto _ : state) {
        kv::Archive ar = kv::Archive::forReading(storedFrames());
        std::vector<std::unique_ptr<kv::rect_item>> read;
        read.reserve(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            read.push_back(std::make_unique<kv::rect_item>());
            read.back()->serialize(ar);
        }
        benchmark::DoNotOptimize(read.back()->data[6].data());
    }
    setBytes(state, storedFrames().size());
}

void FramesReadMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& in = storedFrames();
    for (auto _ : state) {
        std::vector<std::unique_ptr<kv::rect_item>> read;
        read.reserve(kFrames);
        size_t at = 0;
        for (int f = 0; f < kFrames; ++f) {
            read.push_back(std::make_unique<kv::rect_item>());
            // Heads are stepped over without being read, so block count and sizes come from the
            // constants alone.
            at += kRecordHead;
            for (int b = 0; b < 7; ++b) {
                at += kBlockHead;
                // memcpy writes into existing elements, so the block must have its full size
                // first.
                read.back()->data[b].resize(kBlockBytes);
                std::memcpy(read.back()->data[b].data(), in.data() + at, kBlockBytes);
                at += kBlockBytes;
            }
        }
        benchmark::DoNotOptimize(read.back()->data[6].data());
    }
    setBytes(state, storedFrames().size());
}

const std::vector<uint8_t>& storedTrack()
{
    static const std::vector<uint8_t> bytes = [] {
        kv::mouse_track t;
        // Sample 12345 gets 345, 12 and time 1234500. Every 50th sample, from the first on, is a
        // SAMPLE_RELEASE_CLIENT, 1000 in all.
        for (int i = 0; i < kSamples; ++i)
            t.samples.push_back(kv::mouse_item { int16_t(i % 1000), int16_t(i / 1000), 0,
                uint8_t(i % 50 == 0 ? kv::SAMPLE_RELEASE_CLIENT : kv::SAMPLE_MOVE), uint32_t(i) * 100 });
        kv::Archive ar = kv::Archive::forWriting();
        t.serialize(ar);
        return ar.takeBytes();
    }();
    return bytes;
}

// The track with its arrow picture, time repair and click merging.
void TrackRead(benchmark::State& state)
{
    kv::ScopedArchiveVersion version(kv::kCurrentFileVersion);
    storedTrack();
    for (auto _ : state) {
        kv::Archive ar = kv::Archive::forReading(storedTrack());
        kv::mouse_track t;
        t.serialize(ar);
        benchmark::DoNotOptimize(&t.samples.back());
    }
    setBytes(state, storedTrack().size());
}

void TrackReadMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& in = storedTrack();
    // Found from the end, so the length of whatever precedes the samples does not matter; the 11
    // bytes after them and the record size must match what serialize writes.
    const size_t samplesAt = in.size() - 4 - 4 - 3 - size_t(kSamples) * kv::mouse_item::kRecordSize;
    for (auto _ : state) {
        kv::mouse_track t;
        const uint8_t* p = in.data() + samplesAt;
        for (int i = 0; i < kSamples; ++i, p += kv::mouse_item::kRecordSize) {
            kv::mouse_item s;
            // Copied bytewise because p + 2 need not be aligned for a 32-bit load; the value is
            // taken in the machine's own byte order.
            std::memcpy(&s.time, p + 2, 4);
            std::memcpy(&s.x, p + 6, 2);
            std::memcpy(&s.y, p + 8, 2);
            s.kind = p[0];
            s.cursor = p[1];
            t.samples.push_back(s);
        }
        benchmark::DoNotOptimize(&t.samples.back());
    }
    setBytes(state, storedTrack().size());
}

BENCHMARK(FramesWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(FramesWriteMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(FramesRead)->Unit(benchmark::kMillisecond);
BENCHMARK(FramesReadMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackRead)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackReadMemcpy)->Unit(benchmark::kMillisecond);

// The names must match those the benchmarks are registered under. The && chain stops at the first
// false result, leaving later pairs uncompared.
const bool kCompared = kvbench::compare("FramesWrite", "FramesWriteMemcpy")
    && kvbench::compare("FramesRead", "FramesReadMemcpy") && kvbench::compare("TrackRead", "TrackReadMemcpy");

} // namespace

KV_BENCHMARK_MAIN()
