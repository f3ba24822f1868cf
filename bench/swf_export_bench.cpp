// Exporting a recording as an SWF movie of bitmap blocks (the image pass on
// every core, then the movie driver, then the scripts of the movie that its
// page loads) against ffmpeg encoding
// the same composed frames with its Screen Video encoder (flashsv) into an
// SWF file, in the same run.
//
// The recording is what the capture engine stores: per changed frame the
// bounding box of the change as a 24-bit LZO block (frames without a change
// are not stored). Four recordings are exported, one after the other, the
// first three of a 1920 × 1080 desktop at 10 frames per second:
// - never_repeats: work in which no frame comes again, a terminal printing a
//   new line every frame and a window moved every second that does not come
//   back (text_desktop.h's desktopTerminalFrame). Every block is new, so
//   sharing and the cache cannot help: this is the measure of the first
//   export's speed and size.
// - never_repeats_plain: the same work with the terminal's text in one
//   colour, as a recorded terminal mostly is: its blocks hold 256 colours or
//   fewer and take the 8-bit lossless form, which never_repeats (its text
//   in several colours, kept so that earlier figures compare) seldom shows.
// - repeats: a 10-second stretch of desktop work that repeats: a window
//   dragged across the screen, typing with a blinking caret, a ticking clock,
//   still moments, and the window jumping back at the end of each stretch.
//   At most about a hundred distinct blocks: the measure of sharing and of
//   the cache.
// - busy_colour: a 1200 × 850 window of a busy full-colour program at 8
//   frames per second that never shows the same picture twice (moving
//   gradients over the whole window, patches of fine detail in new places):
//   every block is a full-colour one of the whole window. On such work the
//   export after packing ahead is mostly the writing of a large movie and
//   its scripts, so beside it the benchmark prints that floor: the time
//   that copying the movie and its scripts takes, saved as the export saves
//   them.
// ffmpeg gets every composed frame through a pipe as raw video, composed as
// it reads by unpacking each frame's change onto the previous frame, so
// neither side compresses anything the other does not.
//
// Prints frames per second and the real-time factor (recorded seconds per
// second of export) for our export on every core and limited to two cores
// (the process's CPUs narrowed to two, the image pass given two threads), and
// the ratios of our times to ffmpeg's. Each export's note also gives the time
// that checking every distinct block of the movie once takes on one core
// (inflating it without keeping the pixels) against the export's: what the
// image pass spends, spread over its threads, on a project whose blocks are
// all in the movie's form already (it checks those it does not make; these
// recordings hold none). On two cores it also measures the
// export as it was before repeated blocks were shared and compressed blocks
// cached ("before": every block compressed and defined on its own), the
// first export as it was before the strongest deflate ("zlib9": every block
// packed at zlib's level 9, repeated blocks defined once; on the recording
// that repeats it packs each copy again, so only its size compares), and a
// second export of the same recording with the cache the first one filled
// ("again": what exporting again after moving a note costs, since objects
// leave the recorded blocks as they are), and the export after packing
// ahead ("packed_ahead": a packer filled an empty cache first, as the
// program does while the user edits; the time the packer took on its one
// thread is noted against the recording's length; so is what checking the
// entries it takes from the cache costs one core, against that export, both
// as it runs, where the process packed them itself, and in a new process
// that finds them: the first use of an entry there unpacks its stream).
// Aims: on the recording that never repeats, a first export on two cores of
// at least 6x real time, its movie at most 0.90 times the size of the one at
// zlib level 9 and no larger than the one before; on the one that repeats, a
// first export of at least 25x real time on two cores, 1.5x faster than
// before, and an export again 20x faster than the first; on every one, an
// export after packing ahead 10x faster than the first, its check of the
// entries at most 0.03 of it (on the busy full-colour one, where the first
// export is mostly zlib's time and the one after packing ahead mostly the
// writing of its bytes, that is near the copy floor). The image pass's CPU seconds show whether idle cores
// were waiting on each other or on other programs: the same CPU time on two
// cores and on eight means the threads do not contend; on a busy machine
// they are the figure to compare.
//
// Options: --frames N (the repeating recording's length, default 6000: ten
// minutes), --new-frames N (the one that never repeats, default 1200: two
// minutes), --busy-frames N (the busy full-colour one, default 360: 45
// seconds at 8 a second), --quick (300, 100 and 40 frames: a smoke run),
// --text (the repeating stretch shows a document window with anti-aliased
// text instead, from text_desktop.h: frames that pack about as large as
// recorded ones, where the made-up desktop packs several times smaller). Google Benchmark's own
// options work as usual.
#include "bench_options.h"
#include "child_process.h"
#include "ratio_reporter.h"

#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "export/block_cache.h"
#include "export/block_packer.h"
#include "export/export_images.h"
#include "export/export_swf_bitmaps.h"
#include "export/page_player.h"
#include "platform/atomic_file.h"
#include "swf/video/screen_scene.h"
#include "text_desktop.h"

#include <QRadialGradient>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStretch = 100; // frames of desktop work that repeat

enum class Scene { NeverRepeats, NeverRepeatsPlain, Repeats, BusyColour };

int gFrames = 6000; // of the recording that repeats
int gNewFrames = 1200; // of the one that never repeats
int gBusyFrames = 360; // of the busy full-colour one
bool gText = false; // the repeating stretch is drawn by desktopTextFrame

const char* sceneName(Scene scene)
{
    return scene == Scene::Repeats     ? "repeats"
        : scene == Scene::NeverRepeats ? "never_repeats"
        : scene == Scene::BusyColour   ? "busy_colour"
                                       : "never_repeats_plain";
}

int framesOf(Scene scene)
{
    return scene == Scene::Repeats ? gFrames : scene == Scene::BusyColour ? gBusyFrames : gNewFrames;
}

// The screen recorded: a full-HD desktop at 10 frames a second, or a window
// of a busy full-colour program at 8.
struct ScreenSize {
    int width, height, rate;
};

ScreenSize screenOf(Scene scene)
{
    return scene == Scene::BusyColour ? ScreenSize { 1200, 850, 8 } : ScreenSize { 1920, 1080, 10 };
}

// A window of a busy full-colour program that never shows the same picture
// twice, as a browser playing an animation beside a scrolling page shows it:
// over a gradient, shaded balls in every colour that move every picture (their
// anti-aliased edges and shading bring thousands of colours to every block),
// a page of anti-aliased text in several colours that scrolls by a line every
// picture, and small patches of fine detail (noise) in new places each time.
// Its blocks cost zlib about as much time as those of the recordings of such
// work that users sent (about 0.1 CPU second a picture) and pack to about
// twice their bytes, so that the writing of the movie, which is what an
// export after packing ahead does, weighs more here than there.
void busyColourFrame(kvtest::ScreenCanvas& canvas, int n)
{
    kvbench::ensureGuiApplication();
    const int w = canvas.width, h = canvas.height;
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        kvbench::paintSky(p, image.rect(), QColor(20 + n % 40, 60, 120), QColor(140, 70, 60 + n % 50));
        // The animation: the left part of the window.
        const int stage = w * 11 / 20;
        for (int ball = 0; ball < 14; ++ball) {
            const uint32_t seed = kvtest::sceneHash(uint32_t(ball), 21);
            const int r = 30 + int(seed % 60);
            const int x = int((seed / 7 + uint32_t(n) * (3 + seed % 9)) % uint32_t(stage + 2 * r)) - r;
            const int y = int((seed / 13 + uint32_t(n) * (2 + seed % 5)) % uint32_t(h + 2 * r)) - r;
            QRadialGradient shade(x - r / 3, y - r / 3, r * 1.4);
            shade.setColorAt(0, QColor::fromHsv(int((seed + uint32_t(n) * 3) % 360), 60, 255));
            shade.setColorAt(1, QColor::fromHsv(int((seed + uint32_t(n) * 3 + 40) % 360), 230, 110));
            p.setBrush(shade);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(x, y), r, r);
        }
        // The page: a line further every picture.
        p.fillRect(stage, 0, w - stage, h, QColor(248, 248, 244));
        p.setFont(QFont("Liberation Serif", 12));
        const int lineHeight = 20;
        for (int i = 0; i * lineHeight < h; ++i) {
            const uint32_t line = uint32_t(n + i);
            p.setPen(QColor::fromHsv(int(kvtest::sceneHash(line, 4) % 360), 200, 120));
            p.drawText(QRect(stage + 16, i * lineHeight, w - stage - 32, lineHeight), Qt::AlignVCenter,
                kvbench::proseLine(line, 8 + int(kvtest::sceneHash(line, 3) % 5)));
        }
    }
    kvbench::copyToCanvas(image, canvas);
    uint32_t state = 0x9E3779B9u * uint32_t(n + 1);
    const auto next = [&] {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return state;
    };
    for (int patch = 0; patch < 2; ++patch) {
        const int left = int(next() % uint32_t(w - 64)), top = int(next() % uint32_t(h - 64));
        for (int y = top; y < top + 64; ++y) {
            uint8_t* px = &canvas.pixels[(size_t(y) * size_t(w) + size_t(left)) * 3];
            for (int i = 0; i < 64 * 3; ++i)
                px[i] = uint8_t(next());
        }
    }
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The changed rectangle between two frames of BGR rows; empty when equal.
kv::Rect ChangedArea(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height)
{
    int left = width, top = height, right = 0, bottom = 0;
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* pa = a.data() + size_t(y) * row;
        const uint8_t* pb = b.data() + size_t(y) * row;
        if (std::memcmp(pa, pb, row) == 0)
            continue;
        int x0 = 0, x1 = width - 1;
        while (std::memcmp(pa + x0 * 3, pb + x0 * 3, 3) == 0)
            ++x0;
        while (std::memcmp(pa + x1 * 3, pb + x1 * 3, 3) == 0)
            --x1;
        left = std::min(left, x0), right = std::max(right, x1 + 1);
        top = std::min(top, y), bottom = y + 1;
    }
    return right > left ? kv::Rect { left, top, right, bottom } : kv::Rect {};
}

// One change of the screen: where, and its packed block (BGR rows).
struct Change {
    kv::Rect rect;
    kv::PackedImage packed;
};

struct Recording {
    Scene scene;
    int frames;
    fs::path folder;
    // Repeats: changes[0], the first frame; [p], stretch frame p - 1 to p;
    // [kStretch], the last stretch frame to the first again. Never repeats:
    // changes[n], frame n - 1 to n.
    std::vector<Change> changes;
    std::unique_ptr<kv::glimpser> project;

    explicit Recording(Scene s)
        : scene(s)
        , frames(framesOf(s))
        , project(std::make_unique<kv::glimpser>())
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const auto [width, height, rate] = screenOf(scene);
        kvtest::ScreenCanvas canvas(width, height);
        std::vector<uint8_t> previous;
        const int drawn = scene == Scene::Repeats ? kStretch + 1 : frames;
        for (int p = 0; p < drawn; ++p) {
            if (scene == Scene::NeverRepeats)
                kvbench::desktopTerminalFrame(canvas, p);
            else if (scene == Scene::BusyColour)
                busyColourFrame(canvas, p);
            else if (scene == Scene::NeverRepeatsPlain)
                kvbench::desktopTerminalFrame(canvas, p, kvbench::TerminalText::Plain);
            else if (gText)
                kvbench::desktopTextFrame(canvas, p % kStretch);
            else
                kvtest::desktopFrame(canvas, p % kStretch);
            Change change;
            change.rect = p == 0 ? kv::Rect { 0, 0, width, height }
                                 : ChangedArea(previous, canvas.pixels, width, height);
            previous = canvas.pixels;
            if (!change.rect.isEmpty()) {
                const kv::Rect& r = change.rect;
                kv::SurfacePtr block = kvtest::pictureOf(canvas, r.left, r.top, r.width(), r.height());
                change.packed = kv::lossless_encode(*block, kv::PACK_LZO);
            }
            changes.push_back(std::move(change));
        }
        project->capture_rect = project->canvas_rect = { 0, 0, width, height };
        for (int n = 0; n < frames; ++n) {
            const Change& change = changeOf(n);
            if (change.rect.isEmpty())
                continue;
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = uint32_t(n) * 1000 / rate / 100 * 100; // as recorded
            frame->count = 1;
            frame->kinds[0] = kv::BLOCK_PACKED;
            frame->rects[0] = change.rect;
            frame->data[0] = change.packed;
            project->frames.push_back(std::move(frame));
        }
        project->end_time = uint32_t(frames - 1) * 1000 / rate / 100 * 100;
    }
    ~Recording() { fs::remove_all(folder); }

    const Change& changeOf(int n) const
    {
        if (scene != Scene::Repeats || n == 0)
            return changes[size_t(n)];
        return n % kStretch == 0 ? changes[kStretch] : changes[size_t(n % kStretch)];
    }
};

// The recording of the scene; one is held at a time (the one that never
// repeats takes several hundred MB).
const Recording& recording(Scene scene)
{
    static std::unique_ptr<Recording> held;
    if (!held || held->scene != scene) {
        held.reset();
        held = std::make_unique<Recording>(scene);
    }
    return *held;
}

// The process's CPUs narrowed to the first `count` of them while it lives
// (threads started meanwhile inherit the narrower set).
class CpuLimit {
public:
    explicit CpuLimit(int count)
    {
        if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
            return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &narrow);
                ++taken;
            }
        m_ok = CPU_COUNT(&narrow) == count && sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    }
    ~CpuLimit()
    {
        if (m_ok)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool ok() const { return m_ok; }

private:
    cpu_set_t m_saved {};
    bool m_ok = false;
};

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return kvbench::cpuSeconds(usage);
}

double realTimeFactor(Scene scene, double seconds)
{
    return double(framesOf(scene)) / screenOf(scene).rate / seconds;
}

void setRates(benchmark::State& state, Scene scene, double seconds, const fs::path& output)
{
    state.counters["frames_per_second"] = double(framesOf(scene)) / seconds;
    state.counters["real_time_factor"] = realTimeFactor(scene, seconds);
    std::error_code error;
    state.counters["output_MB"] = double(fs::file_size(output, error)) / 1e6;
}

// The image pass as it was before repeated blocks were shared: every block
// of every frame compressed on its own, the frames shared out among the
// threads.
void PrepareEveryBlock(kv::glimpser& copy, unsigned threads, uint8_t method)
{
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i; (i = next++) < copy.frames.size();)
            for (int b = 0; b < copy.frames[i]->count; ++b)
                kv::PrepareExportBlock(
                    *copy.frames[i], b, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows(), method);
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
}

// The time that checking that each distinct packed block of the movie
// unpacks takes on one core (see above).
double BlockCheckSeconds(const kv::glimpser& copy, bool reuse)
{
    std::unordered_set<std::string_view> seen;
    const auto start = Clock::now();
    for (const auto& frame : copy.frames)
        for (int b = 0; b < frame->count; ++b) {
            const std::vector<uint8_t>& data = frame->data[size_t(b)];
            if (frame->kinds[size_t(b)] != kv::BLOCK_PACKED
                || (reuse && !seen.emplace(reinterpret_cast<const char*>(data.data()), data.size()).second))
                continue;
            if (!kv::lossless_unpacks(data))
                return -1;
        }
    return secondsSince(start);
}

// What checking the entries an export takes from the cache costs one core
// in CPU time (FindExportForm against a plain BlockCache::Find of every
// block's entry):
// when the process made them (packing ahead) and when it did not (a new
// process, whose first use of an entry checks its stream).
struct EntryCheck {
    double known = 0; // seconds
    double unknown = 0;
};

EntryCheck EntryCheckSeconds(const std::vector<std::vector<uint8_t>>& blocks, const kv::BlockCache& cache)
{
    std::vector<kv::BlockKey> keys;
    for (const auto& block : blocks)
        keys.push_back(kv::ExportBlockKey(block, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows()));
    // In the thread's CPU time: on a busy machine the wall clock counts the
    // time others took too.
    auto cpuNow = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    auto timed = [&](auto find) {
        const double start = cpuNow();
        for (size_t i = 0; i < keys.size(); ++i)
            if (!find(i))
                return -1.0;
        return cpuNow() - start;
    };
    auto plain = [&](size_t i) { return cache.Find(keys[i]).has_value(); };
    auto checked = [&](size_t i) {
        return kv::FindExportForm(cache, keys[i], blocks[i], kv::EXPORT_QUALITY_HIGH).has_value();
    };
    // The least of a few rounds each: the differences are small.
    double found = 1e9, known = 1e9;
    for (int round = 0; round < 3; ++round) {
        found = std::min(found, timed(plain));
        known = std::min(known, timed(checked));
    }
    EntryCheck cost;
    cost.known = std::max(0.0, known - found);
    kv::BlockCache::ForgetCheckedBlocks();
    cost.unknown = timed(checked) - found;
    return cost;
}

enum class Pass {
    Before, // no shared blocks, no cache: the export as it was
    Zlib9, // no cache, every block packed at zlib's level 9: the export before its strongest deflate
    First, // an empty cache
    Again, // the cache a first export filled
    PackedAhead, // the cache a packer filled ahead of the export
};

// Movie sizes of the first export on two cores and of the one before, per
// scene (on the one that repeats, before defines every copy of a block).
std::map<std::pair<Scene, Pass>, double> gMovieMB;

// The time that copying the movie and the page's scripts of it takes, each
// file read whole and written as the export writes it (a temporary file
// synced and renamed into place).
double CopySeconds(const fs::path& swf)
{
    std::vector<fs::path> files { swf, kv::MovieScriptPath(swf) };
    std::error_code error;
    for (const auto& part : fs::directory_iterator(kv::MoviePartsFolder(kv::MovieScriptPath(swf)), error))
        files.push_back(part.path());
    const auto start = Clock::now();
    std::vector<uint8_t> bytes;
    for (const fs::path& file : files) {
        if (!kv::ReadWholeFile(file, bytes)
            || !kv::WriteFileAtomically(
                fs::path(file.string() + ".copy"), { std::span<const uint8_t>(bytes) }))
            return -1;
    }
    const double seconds = secondsSince(start);
    for (const fs::path& file : files)
        fs::remove(fs::path(file.string() + ".copy"), error);
    return seconds;
}

// Our export: copy the project, run the image pass, write the movie and the
// scripts of it that its page loads.
void OurSwfExport(benchmark::State& state, Scene scene, int cores, Pass pass = Pass::First)
{
    const Recording& r = recording(scene);
    kv::act_palette_select("windows");
    static int run = 0;
    const std::string name = "ours-" + std::to_string(run++);
    const fs::path swf = r.folder / (name + ".swf");
    std::error_code ignored;
    std::optional<kv::BlockCache> cache;
    if (pass != Pass::Before && pass != Pass::Zlib9)
        cache.emplace(r.folder / (name + "-cache"));
    if (pass == Pass::Again) {
        auto copy = r.project->clone();
        if (!copy
            || !kv::PrepareExportImages(
                *copy, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows(), nullptr, false, 0, &*cache))
            return state.SkipWithError("the first export failed");
    }
    std::vector<std::vector<uint8_t>> packedBlocks;
    if (pass == Pass::PackedAhead) {
        // The packer as the program runs it while the user edits, at the
        // caller's priority here so that a busy machine does not hold it.
        const auto start = Clock::now();
        std::vector<std::vector<uint8_t>> blocks
            = kv::BlockPacker::BlocksToPack(*r.project, kv::EXPORT_QUALITY_HIGH);
        const double gathered = secondsSince(start);
        size_t bytes = 0;
        for (const auto& block : blocks)
            bytes += block.size();
        kvbench::addNote(
            "%s: gathering the distinct blocks to pack ahead (the project window's thread does it "
            "in slices of a few ms): "
            "%zu blocks, %.1f MB, in %.1f ms",
            sceneName(scene), blocks.size(), double(bytes) / 1e6, gathered * 1e3);
        kv::BlockPacker packer(
            blocks, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows(), cache->Folder(), false);
        packer.WaitFinished(std::chrono::hours(24));
        const double seconds = secondsSince(start);
        packedBlocks = std::move(blocks);
        kvbench::addNote("%s: packing ahead on one thread: %zu blocks in %.2f s = %.2f of the recording's "
                         "length (aim: at most 1, done while the user edits as long as the recording lasted)",
            sceneName(scene), packer.Total(), seconds, seconds * screenOf(scene).rate / r.frames);
    }
    kv::SwfBitmapsOptions driver;
    driver.reuseRepeatedBlocks = pass != Pass::Before;
    std::optional<CpuLimit> limit;
    if (cores)
        limit.emplace(cores);
    if (limit && !limit->ok())
        return state.SkipWithError("the process cannot be limited to that many cores");
    const unsigned threads = cores ? unsigned(cores) : 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto copy = r.project->clone();
        if (!copy)
            return state.SkipWithError("the project cannot be copied");
        const double cloned = secondsSince(start);
        const double cpuBefore = processCpuSeconds();
        if (pass == Pass::Before || pass == Pass::Zlib9)
            PrepareEveryBlock(*copy, threads, pass == Pass::Zlib9 ? kv::PACK_ZLIB : kv::PACK_DEFLATE);
        else if (!kv::PrepareExportImages(*copy, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows(),
                     nullptr, false, threads, cache ? &*cache : nullptr))
            return state.SkipWithError("the image pass failed");
        const double prepared = secondsSince(start);
        // How many cores the image pass kept busy on average.
        const double passCores = (processCpuSeconds() - cpuBefore) / std::max(prepared - cloned, 1e-9);
        const kv::ExportResult written = kv::ExportSwfBitmaps(swf, *copy, nullptr, driver);
        if (!written.ok())
            return state.SkipWithError(written.error.c_str());
        const double movieWritten = secondsSince(start);
        if (kv::FileResult r = kv::WriteMovieScript(swf, kv::MovieScriptPath(swf)); !r)
            return state.SkipWithError(r.error.c_str());
        const double seconds = secondsSince(start);
        const double checked = BlockCheckSeconds(*copy, driver.reuseRepeatedBlocks);
        state.SetIterationTime(seconds);
        setRates(state, scene, seconds, swf);
        state.counters["copy_s"] = cloned;
        state.counters["image_pass_s"] = prepared - cloned;
        state.counters["movie_s"] = movieWritten - prepared;
        state.counters["scripts_s"] = seconds - movieWritten;
        state.counters["image_pass_cores"] = passCores;
        state.counters["block_check_s"] = checked;
        const double movieMB = state.counters["output_MB"].value;
        std::string where = cores
            ? "on " + std::to_string(cores) + " cores"
            : "on every core (" + std::to_string(std::thread::hardware_concurrency()) + ")";
        where += pass == Pass::Before   ? ", as before"
            : pass == Pass::Zlib9       ? ", every block at zlib level 9"
            : pass == Pass::Again       ? ", again with its cache"
            : pass == Pass::PackedAhead ? ", after packing ahead"
                                        : "";
        kvbench::addNote(
            "%s: our export %s: %d frames (%zu stored) in %.2f s = %.1f frames/s = %.1fx real "
            "time (copy %.2f s, image pass %.2f s keeping %.1f cores busy "
            "(%.1f CPU s), movie %.2f s, the page's scripts of it %.2f s), %.2f MB; checking that its "
            "blocks unpack: %.3f s on one core = %.1f%% of the export",
            sceneName(scene), where.c_str(), r.frames, r.project->frames.size(), seconds,
            double(r.frames) / seconds, realTimeFactor(scene, seconds), cloned, prepared - cloned, passCores,
            passCores * (prepared - cloned), movieWritten - prepared, seconds - movieWritten, movieMB,
            checked, 100 * checked / seconds);
        if (cores == 2 && (pass == Pass::First || pass == Pass::PackedAhead)) {
            const double floor = CopySeconds(swf);
            state.counters["copy_floor_s"] = floor;
            kvbench::addNote("%s: copying the movie and its scripts as the export saves them (the floor of "
                             "an export that packs nothing): %.2f s; this export took %.1f times that",
                sceneName(scene), floor, seconds / floor);
        }
        if (pass == Pass::PackedAhead) {
            // After the timed export: the entries it took are in the page
            // cache, as they were for it.
            const EntryCheck check = EntryCheckSeconds(packedBlocks, *cache);
            kvbench::addNote("%s: checking the %zu entries the export takes from the cache, on one core: "
                             "%.2f ms of CPU when the process packed them ahead = %.4f of the export after "
                             "packing ahead (aim: at most 0.03); %.1f ms in a new process that finds them "
                             "= %.3f of it",
                sceneName(scene), packedBlocks.size(), check.known * 1e3, check.known / seconds,
                check.unknown * 1e3, check.unknown / seconds);
            state.counters["entry_check_ratio"] = check.known / seconds;
            state.counters["entry_check_new_process_ratio"] = check.unknown / seconds;
        }
        if (cores == 2 && pass != Pass::Again)
            gMovieMB[{ scene, pass }] = movieMB;
        if (cores == 2 && pass == Pass::First && scene != Scene::BusyColour) {
            const double aim = scene == Scene::Repeats ? 25 : 6;
            kvbench::addNote("%s: aim of at least %.0fx real time on two cores: %s", sceneName(scene), aim,
                realTimeFactor(scene, seconds) >= aim ? "met" : "NOT met");
        }
        if (cores == 2 && pass == Pass::Before && scene != Scene::Repeats
            && gMovieMB.count({ scene, Pass::First }))
            kvbench::addNote("%s: movie size / the one before = %.4f (aim: at most 1)", sceneName(scene),
                gMovieMB[{ scene, Pass::First }] / movieMB);
        if (cores == 2 && pass == Pass::Zlib9 && gMovieMB.count({ scene, Pass::First }))
            kvbench::addNote("%s: movie size / the one at zlib level 9 = %.4f (aim: at most 0.90)",
                sceneName(scene), gMovieMB[{ scene, Pass::First }] / movieMB);
    }
    fs::remove_all(r.folder / (name + "-cache"), ignored);
}

// Writes every composed frame to fd; false when the reader went away or a
// block cannot be unpacked.
bool FeedFrames(Scene scene, int fd)
{
    const Recording& r = recording(scene);
    const int width = screenOf(scene).width, height = screenOf(scene).height;
    std::vector<uint8_t> screen(size_t(width) * height * 3);
    for (int n = 0; n < r.frames; ++n) {
        const Change& change = r.changeOf(n);
        if (!change.rect.isEmpty()) {
            kv::SurfacePtr block = kv::lossless_decode(change.packed);
            if (!block)
                return false;
            const size_t row = size_t(change.rect.width()) * 3;
            for (int y = 0; y < change.rect.height(); ++y)
                std::memcpy(&screen[(size_t(change.rect.top + y) * width + size_t(change.rect.left)) * 3],
                    block->row(y), row);
        }
        for (size_t done = 0; done < screen.size();) {
            const ssize_t written = write(fd, screen.data() + done, screen.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += size_t(written);
        }
    }
    return true;
}

void FfmpegScreenVideo(benchmark::State& state, Scene scene)
{
    const Recording& r = recording(scene);
    const auto [width, height, rate] = screenOf(scene);
    const fs::path swf = r.folder / "ffmpeg.swf";
    for (auto _ : state) {
        const auto start = Clock::now();
        auto ffmpeg = kvbench::ChildProcess::start(
            { "ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                std::to_string(width) + "x" + std::to_string(height), "-r", std::to_string(rate), "-i",
                "pipe:0", "-c:v", "flashsv", "-y", swf.string() },
            true, true);
        if (!ffmpeg)
            return state.SkipWithError("ffmpeg cannot be started");
        fcntl(ffmpeg->stdinFd(), F_SETPIPE_SZ, 1 << 20);
        const bool fed = FeedFrames(scene, ffmpeg->stdinFd());
        if (!ffmpeg->wait() || !fed)
            return state.SkipWithError("ffmpeg failed");
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        setRates(state, scene, seconds, swf);
        state.counters["ffmpeg_cpu_s"] = ffmpeg->cpuSeconds();
        kvbench::addNote("%s: ffmpeg flashsv: %d frames in %.2f s = %.1f frames/s = %.1fx real time "
                         "(ffmpeg's CPU %.2f s), %.2f MB",
            sceneName(scene), r.frames, seconds, double(r.frames) / seconds, realTimeFactor(scene, seconds),
            ffmpeg->cpuSeconds(), state.counters["output_MB"].value);
    }
}

} // namespace

int main(int argc, char** argv)
{
    kvbench::BenchOptions args(argc, argv);
    if (args.flag("--quick")) {
        gFrames = 300;
        gNewFrames = 100;
        gBusyFrames = 40;
    }
    gText = args.flag("--text");
    gFrames = args.number("--frames", gFrames, 2, 360000);
    gNewFrames = args.number("--new-frames", gNewFrames, 2, 36000);
    gBusyFrames = args.number("--busy-frames", gBusyFrames, 2, 36000);

    const std::string suffix = "/iterations:1/manual_time";
    auto add = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    for (Scene scene : { Scene::NeverRepeats, Scene::NeverRepeatsPlain, Scene::Repeats, Scene::BusyColour }) {
        const std::string ours = std::string(sceneName(scene)) + "/OurSwfExport/";
        const std::string ffmpeg = std::string(sceneName(scene)) + "/FfmpegScreenVideo";
        add(ours + "every_core", [scene](benchmark::State& s) { OurSwfExport(s, scene, 0); });
        add(ours + "two_cores", [scene](benchmark::State& s) { OurSwfExport(s, scene, 2); });
        add(ffmpeg, [scene](benchmark::State& s) { FfmpegScreenVideo(s, scene); });
        add(ours + "two_cores_before",
            [scene](benchmark::State& s) { OurSwfExport(s, scene, 2, Pass::Before); });
        add(ours + "two_cores_zlib9",
            [scene](benchmark::State& s) { OurSwfExport(s, scene, 2, Pass::Zlib9); });
        add(ours + "two_cores_again",
            [scene](benchmark::State& s) { OurSwfExport(s, scene, 2, Pass::Again); });
        add(ours + "two_cores_packed_ahead",
            [scene](benchmark::State& s) { OurSwfExport(s, scene, 2, Pass::PackedAhead); });
        kvbench::compare(ours + "every_core" + suffix, ffmpeg + suffix);
        kvbench::compare(ours + "two_cores" + suffix, ffmpeg + suffix);
        // Aims: at most 0.5 on the recording that never repeats (where the
        // export before ran at about 6x real time), at most 0.67 on the one
        // that repeats.
        kvbench::compare(ours + "two_cores" + suffix, ours + "two_cores_before" + suffix);
        // What the strongest deflate costs the first export (on the one that
        // repeats, zlib level 9 packs every copy of a block again).
        kvbench::compare(ours + "two_cores" + suffix, ours + "two_cores_zlib9" + suffix);
        // Aim on the one that repeats: at most 0.05.
        kvbench::compare(ours + "two_cores_again" + suffix, ours + "two_cores" + suffix);
        // Aim: at most 0.1 on every recording.
        kvbench::compare(ours + "two_cores_packed_ahead" + suffix, ours + "two_cores" + suffix);
    }

    return kvbench::runBenchmarks(argc, argv);
}
