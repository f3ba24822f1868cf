#include "export/block_packer.h"

#include "core/imaging/act_palette.h"
#include "export/export_images.h"
#include "export/export_job.h"
#include "export/export_swf_bitmaps.h"
#include "export_test_project.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::SyntheticProject;
using namespace std::chrono_literals;

// The child process of the killed-packer test packs into this folder.
constexpr const char* kChildFolderVariable = "KV_TEST_PACKER_CHILD_FOLDER";
constexpr const char* kChildFileLimitVariable = "KV_TEST_PACKER_CHILD_FILE_LIMIT";

// A recording with blocks of many colours (32-bit forms), of few colours
// (8-bit forms), tiny ones (JPEG forms) and repeated ones.
std::unique_ptr<SyntheticProject> recording(int randomFrames = 10)
{
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 600; ++i)
        many.push_back((i * 2654435761u) >> 8);
    auto p = std::make_unique<SyntheticProject>(200, 150, many);
    p->doc->control_bar_style = 0;
    p->addRandomFrames(randomFrames, 77);
    for (int n = 0; n < 6; ++n)
        p->addFrame({ uint32_t(randomFrames + 10 + n) * 100,
            { { Rect::fromSize(n % 2 ? 30 : 90, 40, 48, 36), uint32_t(n % 3) },
                { Rect::fromSize(4, 4, 6, 6), 0 } } });
    return p;
}

const ActPalette& palette()
{
    return builtin_palette_windows();
}

// The entries a packer of the blocks may have left in the folder: every one
// must read back as the block's export form, and besides them the folder may
// hold only the running total and temporary files (a killed writer's). The
// number of entries present.
size_t CheckCacheIsWhole(const fs::path& folder, const std::vector<std::vector<uint8_t>>& blocks)
{
    // Counted before Find looks at them: it removes a damaged entry.
    size_t files = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name != ".usage" && !name.starts_with(".tmp-"))
            ++files;
    }
    BlockCache cache(folder);
    size_t present = 0;
    for (const auto& block : blocks) {
        const auto found = cache.Find(ExportBlockKey(block, EXPORT_QUALITY_HIGH, palette()));
        if (!found)
            continue;
        ++present;
        const auto form = ExportBlockForm(block, EXPORT_QUALITY_HIGH, palette());
        EXPECT_TRUE(form && found->kind == form->kind && found->data == form->data)
            << "an entry that is not the block's form";
    }
    EXPECT_EQ(files, present) << "a damaged entry, or a file besides the entries";
    return present;
}

// The temporary files in the folder.
size_t TemporaryFiles(const fs::path& folder)
{
    size_t n = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        n += it->path().filename().string().starts_with(".tmp-");
    return n;
}

class BlockPackerTest : public ::testing::Test {
protected:
    void SetUp() override { act_palette_select("windows"); }
    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
};

// The movie made from blocks packed ahead is the one made from blocks packed
// at the export and the one made from blocks taken from a cache an export
// filled; an export after the packer packs nothing itself.
TEST_F(BlockPackerTest, TheMovieIsTheSameWhetherPackedAheadAtTheExportOrFromTheCache)
{
    const auto p = recording();
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    ASSERT_GT(blocks.size(), 10u);
    EXPECT_LT(blocks.size(), size_t(p->doc->frames.size() * 2)) << "repeated blocks are packed once";

    auto exportMovie = [&](const fs::path& folder, const char* name, uint64_t* stores = nullptr) {
        std::optional<BlockCache> cache;
        if (!folder.empty())
            cache.emplace(folder);
        const auto copy = p->doc->clone();
        EXPECT_TRUE(PrepareExportImages(
            *copy, EXPORT_QUALITY_HIGH, palette(), nullptr, false, 3, cache ? &*cache : nullptr));
        EXPECT_TRUE(ExportSwfBitmaps(dir / name, *copy, nullptr).ok());
        if (stores && cache)
            *stores = cache->Stores();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(dir / name, bytes));
        return bytes;
    };
    const std::vector<uint8_t> noCache = exportMovie({}, "plain.swf");
    uint64_t stores = 0;
    const std::vector<uint8_t> atExport = exportMovie(dir / "cache", "first.swf", &stores);
    EXPECT_GT(stores, 0u);
    const std::vector<uint8_t> fromCache = exportMovie(dir / "cache", "again.swf", &stores);
    EXPECT_EQ(stores, 0u);
    {
        BlockPacker packer(blocks, EXPORT_QUALITY_HIGH, palette(), dir / "ahead", false);
        ASSERT_TRUE(packer.WaitFinished(60s));
        EXPECT_EQ(packer.Done(), blocks.size());
    }
    const std::vector<uint8_t> packedAhead = exportMovie(dir / "ahead", "ahead.swf", &stores);
    EXPECT_EQ(stores, 0u) << "the export packed blocks the packer had packed";

    ASSERT_FALSE(noCache.empty());
    EXPECT_TRUE(atExport == noCache);
    EXPECT_TRUE(fromCache == noCache);
    EXPECT_TRUE(packedAhead == noCache);
}

// An exit while packing (the packer destroyed) cancels it at its next block,
// whether it runs, is paused or held by the process's pause, and leaves every
// entry whole. Once a pause is in place the packer finishes at most the
// block it is on; a running one may pack any number of blocks more before
// the exit reaches it (an optimised build packs this recording's in a
// moment), so that it stopped is told by the paused ones.
TEST_F(BlockPackerTest, AnExitWhilePackingLeavesTheCacheWhole)
{
    const auto p = recording();
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    enum Hold { Running, Paused, ProcessPause };
    for (size_t after : { size_t(0), size_t(1), blocks.size() / 2 })
        for (Hold hold : { Running, Paused, ProcessPause }) {
            const char* names[] = { "running", "paused", "held by the process" };
            SCOPED_TRACE(testing::Message() << "after " << after << ", " << names[hold]);
            const fs::path folder = dir / ("cache-" + std::to_string(after) + "-" + std::to_string(hold));
            size_t done = 0;
            {
                std::optional<PackingPause> processPause;
                BlockPacker packer(blocks, EXPORT_QUALITY_HIGH, palette(), folder, false);
                while (packer.Done() < after)
                    packer.WaitFinished(10ms);
                if (hold == Paused)
                    packer.Pause();
                if (hold == ProcessPause)
                    processPause.emplace();
                done = packer.Done();
            }
            const size_t present = CheckCacheIsWhole(folder, blocks);
            EXPECT_GE(present, done);
            if (hold != Running) {
                EXPECT_LE(present, done + 1) << "the packer went on after the pause and the exit";
            }
        }
}

// The packing half of the killed-packer test, run in a process of its own;
// with a limit, writing a file beyond it kills the process (SIGXFSZ) in the
// middle of that write.
TEST_F(BlockPackerTest, ChildPacksUntilKilled)
{
    const char* folder = std::getenv(kChildFolderVariable);
    if (!folder)
        GTEST_SKIP() << "run by KillingThePackersProcessLeavesTheCacheWhole";
    if (const char* limit = std::getenv(kChildFileLimitVariable)) {
        const rlimit files { rlim_t(std::atoll(limit)), rlim_t(std::atoll(limit)) };
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &files), 0);
    }
    const auto p = recording(400);
    BlockPacker packer(BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH), EXPORT_QUALITY_HIGH,
        palette(), folder, false);
    packer.WaitFinished(600s);
}

// The entries in place in the folder.
size_t Entries(const fs::path& folder)
{
    size_t n = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        n += it.depth() == 1 && !it->path().filename().string().starts_with(".");
    return n;
}

// Runs ChildPacksUntilKilled packing into the folder, its files limited to
// fileLimit bytes (none when 0), and kills it once `entries` are in place
// unless it died before; the signal that ended it, 0 when it did not end so.
int RunKilledPacker(const fs::path& folder, uint64_t fileLimit, size_t entries)
{
    const std::string filter = "--gtest_filter=BlockPackerTest.ChildPacksUntilKilled";
    std::vector<std::string> variables { std::string(kChildFolderVariable) + "=" + folder.string() };
    if (fileLimit)
        variables.push_back(std::string(kChildFileLimitVariable) + "=" + std::to_string(fileLimit));
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (std::string& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = { self, const_cast<char*>(filter.c_str()), nullptr };
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self, &quiet, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return 0;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Entries(folder) >= entries || std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A process killed while it packs (the machine's power aside) leaves every
// entry whole, killed between two entries or in the middle of writing one:
// each is written aside and renamed into place.
TEST_F(BlockPackerTest, KillingThePackersProcessLeavesTheCacheWhole)
{
    const auto p = recording(400);
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    {
        SCOPED_TRACE("killed once 8 entries are in place");
        const fs::path folder = dir / "killed";
        ASSERT_EQ(RunKilledPacker(folder, 0, 8), SIGKILL);
        const size_t present = CheckCacheIsWhole(folder, blocks);
        EXPECT_GE(present, 8u);
        EXPECT_LT(present, blocks.size()) << "the child finished before it was killed";
    }
    {
        SCOPED_TRACE("killed in the middle of writing an entry");
        const fs::path folder = dir / "cut";
        ASSERT_EQ(RunKilledPacker(folder, 2000, blocks.size() + 1), SIGXFSZ);
        EXPECT_EQ(TemporaryFiles(folder), 1u) << "no write was cut short";
        CheckCacheIsWhole(folder, blocks);
    }
}

// What a folder holds, not following links: each file's bytes, inode and
// time of change; a link, a FIFO or a folder by its kind alone.
struct FileState {
    std::vector<uint8_t> bytes;
    ino_t inode = 0;
    int64_t changed = 0;
    mode_t type = 0;
    bool operator==(const FileState&) const = default;
};

std::map<fs::path, FileState> FilesUnder(const fs::path& folder)
{
    std::map<fs::path, FileState> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat st { };
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        FileState& f = files[it->path()];
        f.type = st.st_mode & S_IFMT;
        if (!S_ISREG(st.st_mode))
            continue;
        f.inode = st.st_ino;
        f.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        EXPECT_TRUE(ReadWholeFile(it->path(), f.bytes)) << it->path();
    }
    return files;
}

// Files of the user's in a folder, some named as the cache names its own:
// an entry's name in its two-hex folder, a temporary file's (left long ago),
// the running total's.
void PlantOtherFiles(const fs::path& folder, const std::string& twoHex)
{
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(30);
    auto put = [&](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteFileAtomically(
            path, { std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()) }));
        fs::last_write_time(path, old);
    };
    put(folder / "thesis.odt", std::string(5000, 't'));
    put(folder / "photos" / "beach.jpg", std::string(3000, 'b'));
    put(folder / ".usage", "my usage notes");
    put(folder / ".tmp-usage-1-2", "draft");
    put(folder / twoHex / (twoHex + std::string(62, '0')), std::string(2000, 'e'));
    put(folder / twoHex / ".tmp-1-2-0123456789abcdef", std::string(200, 'x'));
    put(folder / twoHex / "readme", "not the cache's");
}

// A cache folder that leads to other files or holds what the cache did not
// make there: packing ahead, the export and a trim that gives every entry
// back remove or write no file but the cache's own entries, and the movie
// is the one a cold export makes.
TEST_F(BlockPackerTest, TheCacheTouchesNothingButItsOwnEntries)
{
    const auto p = recording();
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    // The two-hex folder of the first block's entry.
    const BlockKey firstKey = ExportBlockKey(blocks.front(), EXPORT_QUALITY_HIGH, palette());
    const std::string twoHex = { "0123456789abcdef"[firstKey[0] >> 4], "0123456789abcdef"[firstKey[0] & 15] };
    auto exportMovie = [&](BlockCache* cache, const fs::path& movie) {
        const auto copy = p->doc->clone();
        EXPECT_TRUE(PrepareExportImages(*copy, EXPORT_QUALITY_HIGH, palette(), nullptr, false, 3, cache));
        EXPECT_TRUE(ExportSwfBitmaps(movie, *copy, nullptr).ok());
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(movie, bytes));
        return bytes;
    };
    const std::vector<uint8_t> cold = exportMovie(nullptr, dir / "cold.swf");
    ASSERT_FALSE(cold.empty());

    const fs::path home = dir / "home", others = dir / "others";
    const fs::path cache = home / "Kelvo" / "blocks";
    struct Case {
        const char* name;
        std::function<void()> layOut;
        bool used; // the cache keeps blocks at all
    } cases[] = {
        { "its folder a link to a folder of other files",
            [&] {
                PlantOtherFiles(others, twoHex);
                fs::create_directories(cache.parent_path());
                fs::create_directory_symlink(others, cache);
            },
            false },
        { "the folder holding it a link",
            [&] {
                PlantOtherFiles(others / "blocks", twoHex);
                fs::create_directories(home);
                fs::create_directory_symlink(others, home / "Kelvo");
            },
            false },
        { "a two-hex folder a link to a folder of other files",
            [&] {
                PlantOtherFiles(others, twoHex);
                fs::create_directories(cache);
                fs::create_directory_symlink(others, cache / twoHex);
            },
            true },
        { "a two-hex folder a FIFO",
            [&] {
                fs::create_directories(cache);
                ASSERT_EQ(::mkfifo((cache / twoHex).c_str(), 0600), 0);
            },
            true },
        { "a read-only two-hex folder",
            [&] {
                PlantOtherFiles(cache, twoHex);
                fs::permissions(cache / twoHex, fs::perms::owner_read | fs::perms::owner_exec);
            },
            true },
        { "other files among its own", [&] { PlantOtherFiles(cache, twoHex); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.layOut();
        const auto before = FilesUnder(dir / "home"), outside = FilesUnder(others);
        {
            BlockPacker packer(blocks, EXPORT_QUALITY_HIGH, palette(), cache, false);
            ASSERT_TRUE(packer.WaitFinished(60s));
        }
        BlockCache exported(cache);
        EXPECT_TRUE(exportMovie(&exported, dir / "movie.swf") == cold);
        size_t kept = 0;
        for (const auto& block : blocks)
            kept += exported.Find(ExportBlockKey(block, EXPORT_QUALITY_HIGH, palette())).has_value();
        EXPECT_EQ(kept > 0, c.used) << kept;
        // Gives every entry back: the disk is never free enough.
        BlockCache(cache, 1, UINT64_MAX / 4).Trim();
        for (const auto& block : blocks)
            EXPECT_FALSE(exported.Find(ExportBlockKey(block, EXPORT_QUALITY_HIGH, palette())));

        const auto after = FilesUnder(dir / "home");
        for (const auto& [path, state] : before) {
            const auto now = after.find(path);
            EXPECT_TRUE(now != after.end() && now->second == state) << path << " was removed or written";
        }
        EXPECT_EQ(FilesUnder(others), outside) << "a file outside the cache was made, removed or written";
        std::error_code ignored;
        fs::permissions(cache / twoHex, fs::perms::owner_all, ignored);
        fs::remove_all(home);
        fs::remove_all(others);
    }
}

// The packer's own pauses and the process's nest; it goes on once the last
// is gone, and a packer started during a pause waits for its end.
TEST_F(BlockPackerTest, PausesNestAndTheLastEndGoesOn)
{
    const auto p = recording();
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    std::optional<PackingPause> recordingRuns;
    recordingRuns.emplace();
    BlockPacker packer(blocks, EXPORT_QUALITY_HIGH, palette(), dir / "cache", false);
    packer.Pause(); // the packer's own
    std::optional<PackingPause> editorPlays;
    editorPlays.emplace();
    // Long enough for a running packer to do several of these small blocks.
    EXPECT_FALSE(packer.WaitFinished(300ms));
    EXPECT_EQ(packer.Done(), 0u) << "started during a pause";
    recordingRuns.reset();
    packer.Resume();
    EXPECT_FALSE(packer.WaitFinished(300ms));
    EXPECT_EQ(packer.Done(), 0u);
    editorPlays.reset();
    EXPECT_TRUE(packer.WaitFinished(60s));
    EXPECT_EQ(packer.Done(), blocks.size());
}

// A packer fed a slice at a time, as a project window feeds it, never has
// more than its ahead bytes waiting (here one block: each slice waits for
// the packer to take the last), frees none early, and packs every block.
TEST_F(BlockPackerTest, AGatheringPackerTakesItsBlocksASliceAtATime)
{
    const auto p = recording();
    const auto blocks = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    ASSERT_GT(blocks.size(), 3u);
    std::optional<PackingPause> editorPlays;
    editorPlays.emplace();
    BlockPacker packer({}, std::make_unique<BlockGatherer>(EXPORT_QUALITY_HIGH), EXPORT_QUALITY_HIGH,
        palette(), dir / "cache", 1);
    EXPECT_EQ(packer.Gather(*p->doc), 0ms) << "the first block handed over";
    EXPECT_EQ(packer.Total(), 1u);
    for (int i = 0; i < 3; ++i) {
        const auto next = packer.Gather(*p->doc);
        ASSERT_TRUE(next);
        EXPECT_GT(*next, 0ms) << "asked to wait while the packer is behind";
    }
    EXPECT_EQ(packer.Total(), 1u) << "more handed over while one waits";
    EXPECT_FALSE(packer.WaitFinished(100ms));

    editorPlays.reset();
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (packer.Gathering() && std::chrono::steady_clock::now() < until)
        if (const auto next = packer.Gather(*p->doc))
            std::this_thread::sleep_for(*next);
    EXPECT_FALSE(packer.Gathering());
    ASSERT_TRUE(packer.WaitFinished(60s));
    EXPECT_EQ(packer.Total(), blocks.size());
    EXPECT_EQ(packer.Done(), blocks.size());
    EXPECT_EQ(CheckCacheIsWhole(dir / "cache", blocks), blocks.size());
}

// What an export with the options would pack: at its quality and palette,
// nothing when it makes a screen video.
TEST_F(BlockPackerTest, PacksAheadWhatTheExportWithTheOptionsWouldPack)
{
    const auto p = recording();
    ExportOptions options;
    options.highQuality = false;
    options.palette = builtin_palette_mac();
    {
        const auto packer = PackAheadFor(*p->doc, options, dir / "cache");
        ASSERT_TRUE(packer);
        ASSERT_TRUE(packer->WaitFinished(60s));
    }
    BlockCache cache(dir / "cache");
    for (const auto& block : BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_LOW))
        EXPECT_TRUE(cache.Find(ExportBlockKey(block, EXPORT_QUALITY_LOW, builtin_palette_mac())));
    options.screenVideo = true;
    EXPECT_FALSE(PackAheadFor(*p->doc, options, dir / "other"));
    EXPECT_FALSE(fs::exists(dir / "other"));
}

} // namespace
} // namespace kv
