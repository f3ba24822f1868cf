// Writes a 100000-frame movie, which the writer splits into clips, beside the
// same tags written unsplit (the tag list straight into the stream, no split)
// in the same run. Each measurement runs in a child process so that its
// memory peak (getrusage of the child) is its own; both times include
// building the tag list. Counters: peak_MiB, the
// child's maximum resident size; the ratio line is split time / unsplit time.

#include "ratio_reporter.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_movie.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFrames = 100000;

// A small definition per frame, like a changed block of a recording.
class BlockTag : public kv::FDT {
public:
    BlockTag()
        : FDT(kv::NextCharacterId())
    {
    }
    uint16_t TagCode() const override { return 21; }
    void Write(kv::SWFStream& s) const override
    {
        kv::SWFStream body;
        body.WriteWord(m_characterId);
        for (int i = 0; i < 64; ++i)
            body.WriteByte(uint32_t(i));
        s.WriteTag(TagCode(), body.Size(), &body);
    }
};

// The export's shape of a long movie: a script in frame 0, then one block
// placed per frame over the previous one, a go-to script every 1000 frames.
// Ids are 16-bit, so the blocks reuse a pool of definitions.
void BuildMovie(kv::SWFMovie& movie)
{
    kv::ResetCharacterIds();
    auto first = std::make_unique<kv::FCTDoAction>();
    first->AddAction(std::make_unique<kv::FActionStop>());
    movie.AddTag(std::move(first));
    std::vector<uint16_t> ids;
    for (int i = 0; i < 1000; ++i) {
        auto block = std::make_unique<BlockTag>();
        ids.push_back(block->CharacterId());
        movie.AddTag(std::move(block));
    }
    for (uint32_t f = 0; f < kFrames; ++f) {
        if (f > 0)
            movie.AddTag(std::make_unique<kv::FCTRemoveObject2>(1));
        movie.AddTag(std::make_unique<kv::FCTPlaceObject2>(
            false, false, true, false, 1, ids[f % ids.size()], std::nullopt, nullptr, 0, std::nullopt, 0));
        if (f % 1000 == 999) {
            auto script = std::make_unique<kv::FCTDoAction>();
            script->AddAction(std::make_unique<kv::FActionGotoFrame>(uint16_t(f / 2)));
            script->AddAction(std::make_unique<kv::FActionPlay>());
            movie.AddTag(std::move(script));
        }
        movie.AddTag(std::make_unique<kv::FCTShowFrame>());
    }
}

// Runs work in a child; returns its seconds (from the pipe) and peak KiB.
bool RunChild(bool split, double& seconds, long& peakKiB)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        {
            kv::SWFMovie movie;
            BuildMovie(movie);
            kv::SWFStream out;
            if (split) {
                movie.Write(out, 11000, 8000, 10);
            } else {
                movie.WriteTags(out);
                kv::SWFMovie::WriteEnd(out);
            }
            benchmark::DoNotOptimize(out.Size());
        }
        const double elapsed
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool sent = write(fds[1], &elapsed, sizeof elapsed) == sizeof elapsed;
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    const bool got = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
    close(fds[0]);
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    peakKiB = usage.ru_maxrss;
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Run(benchmark::State& state, bool split)
{
    long peakKiB = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!RunChild(split, seconds, peakKiB)) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024.0;
}

void BM_SplitMovie100000Frames(benchmark::State& state)
{
    Run(state, true);
}

void BM_UnsplitTags100000Frames(benchmark::State& state)
{
    Run(state, false);
}

BENCHMARK(BM_SplitMovie100000Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnsplitTags100000Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

const bool registered = kvbench::compare("BM_SplitMovie100000Frames/iterations:3/manual_time",
    "BM_UnsplitTags100000Frames/iterations:3/manual_time");

} // namespace

KV_BENCHMARK_MAIN();
