/*
 * Runs whole exports of a small synthetic project and judges them by what is left on disk, in the
 * message boxes and in the project. The fixture builds the project, takes a byte snapshot of it
 * and points a job at a temporary folder; a test then changes the job and hands it to ExportSwf,
 * or to RunSwfExport where the page and the reports matter too. The movie is read back or compared
 * byte for byte, and several tests end by taking the snapshot again to show that the export worked
 * on a copy. The stop flag rules are tested on a bare document without the fixture.
 */
#include "export/export_job.h"

#include "core/imaging/act_palette.h"
#include "core/util/swf_callback.h"
#include "core/widgets/zipbar.h"
#include "export/block_packer.h"
#include "export/widgets/export_swf_command.h"
#include "export_test_project.h"
#include "movie_view.h"
#include "platform/atomic_file.h"
#include "support/fake_app_services.h"
#include "support/one_processor.h"
#include "support/same_bytes.h"
#include "support/scoped_env.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "swf/swf_playbar_frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <future>
#include <new>
#include <set>
#include <thread>

namespace kv {
namespace {

using kvtest::SyntheticProject;

QApplication& app()
{
    return kvtest::widgetTestApp();
}

// Every byte of the recorded frames, the flags and the markers of a project.
std::vector<uint8_t> snapshot(const glimpser& doc)
{
    // The block count goes in ahead of a frame's blocks and the kind ahead of a block's bytes, so
    // a block that changes form shows even if its data does not.
    std::vector<uint8_t> out;
    for (const auto& f : doc.frames) {
        out.push_back(f->count);
        for (int b = 0; b < f->count; ++b) {
            out.push_back(f->kinds[size_t(b)]);
            out.insert(out.end(), f->data[size_t(b)].begin(), f->data[size_t(b)].end());
        }
    }
    // Four bytes per flag, lowest first: 300 gives 44, 1, 0, 0.
    for (uint32_t t : doc.stop_flags)
        out.insert(out.end(), { uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24) });
    // Actions enter by number alone: a marker added to the project shows here, an edit inside an
    // existing one does not.
    out.push_back(uint8_t(doc.objects->actionCount()));
    return out;
}

TEST(ApplyExportStopFlags, AddsTheAutomaticFlagsOrTheLoopAtTheEnd)
{
    kvtest::ScopedTestObjects objects;
    // With autoStop, flags and button times are merged in ascending order with duplicates kept,
    // and the end time is added: flags 900 and 300 with buttons 500 and 300 give 300, 300, 500,
    // 900, 2000. Without it the flags stay as they are, and a loop is added unless a flag lies
    // less than 100 ms from the end on either side: 1900 is 100 ms away and loops, 1901 is 99 ms
    // away and does not.
    struct Case {
        const char* name;
        bool autoStop;
        std::vector<uint32_t> flags, buttons;
        std::vector<uint32_t> wantFlags;
        bool wantLoop;
    } cases[] = {
        { "auto: buttons and flags in order, the end last", true, { 900, 300 }, { 500, 300 },
            { 300, 300, 500, 900, 2000 }, false },
        { "auto: the end even when a flag lies there", true, { 2000 }, {}, { 2000, 2000 }, false },
        { "loop: no flag near the end", false, { 1900 }, {}, { 1900 }, true },
        { "no loop: a flag 99 ms before the end", false, { 1901 }, {}, { 1901 }, false },
        { "no loop: a flag 99 ms after the end", false, { 2099 }, {}, { 2099 }, false },
        { "loop: no flags at all", false, {}, {}, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glimpser doc;
        doc.end_time = 2000;
        doc.stop_flags = c.flags;
        ApplyExportStopFlags(doc, c.autoStop, c.buttons);
        EXPECT_EQ(doc.stop_flags, c.wantFlags);
        auto& markers = kvtest::testObjects(doc).markers;
        // This has to be an ASSERT: the checks below index markers[0], which must not be reached
        // with an empty list.
        ASSERT_EQ(markers.size(), c.wantLoop ? 1u : 0u);
        if (c.wantLoop) {
            EXPECT_EQ(markers[0]->kind, ACTION_EVENTS);
            EXPECT_EQ(markers[0]->time, 2000);
            ASSERT_EQ(markers[0]->events.size(), 2u);
            // The order of the two events counts: the jump to frame 0 comes first, then the play
            // that carries on from there.
            EXPECT_EQ(markers[0]->events[0]->kind, EVENT_GOTOFRAME);
            EXPECT_EQ(markers[0]->events[0]->value, 0);
            EXPECT_EQ(markers[0]->events[1]->kind, EVENT_PLAY);
        }
    }
}

// Members are destroyed in reverse order, so the job goes before the project it points to, and the
// installed services are taken out before the object behind them goes. Keep that order when adding
// members.
class ExportJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget, and the cancel test builds a
        // dialog.
        app();
        act_palette_select("windows");
        project = std::make_unique<SyntheticProject>(320, 240, kvtest::paletteColours());
        project->addRandomFrames(frames, 5);
        // Taken after the random frames are in; a snapshot from before them would never match a
        // later one.
        before = snapshot(*project->doc);
        // A plain pointer: the fixture keeps ownership, and the project must outlive each export
        // of the job.
        job.project = project->doc.get();
        job.options.outputPath = dir / "movie.swf";
    }

    static constexpr int frames = 40;
    kvtest::ScopedTestObjects objects;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::TempDir dir;
    std::unique_ptr<SyntheticProject> project;
    std::vector<uint8_t> before;
    WorkerJob job;
};

TEST_F(ExportJobTest, WritesTheMovieAndThePageFromACopyOfTheProject)
{
    job.options.compress = true;
    const SwfExportRun run = RunSwfExport(nullptr, job);
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_EQ(run.page, dir / "movie.html");
    EXPECT_TRUE(std::filesystem::exists(run.page));
    const auto swf = kvtest::readSwfFile(job.options.outputPath.string());
    EXPECT_TRUE(swf.ok());
    // CWS is the signature of a zlib-compressed movie, which shows that the compress option
    // reached the writer.
    EXPECT_EQ(std::string(swf.header.signature), "CWS");
    // The project's play bar (style 2, 32 pixels) comes first and the page makes room for it.
    EXPECT_EQ(run.result.playbarStyle, 2);
    EXPECT_EQ(swf.header.frameCount, frames + kPlaybarFramesBefore);
    // Movie sizes are in twips, 20 to the pixel: 240 rows of picture and 32 of play bar make 272
    // pixels, or 5440 twips. The page is searched below for the same 272.
    EXPECT_EQ(swf.header.frameSize.yMax, (240 + 32) * 20);
    std::vector<uint8_t> page;
    ASSERT_TRUE(ReadWholeFile(run.page, page));
    EXPECT_NE(std::string(page.begin(), page.end()).find("\"272px\""), std::string::npos);
    // What the page plays the movie with lies beside it.
    EXPECT_TRUE(std::filesystem::exists(dir / "movie.js"));
    EXPECT_TRUE(std::filesystem::exists(dir / "ruffle" / "ruffle.js"));
    // The loop at the end went into the copy's markers, not the project's.
    EXPECT_EQ(snapshot(*project->doc), before);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(services.boxTexts().empty()) << services.boxTexts().front();
}

// The texts of the progress line, each change once, and the last range.
class ProgressTexts : public swf_callback {
public:
    void SetTitle(const std::string&) override { }
    void SetFormat(const char* text) override
    {
        // Compares with the last text only, so a run of equal texts is kept once, while a text
        // that returns after another one is recorded again.
        if (formats.empty() || formats.back() != text)
            formats.push_back(text);
    }
    void SetRange(int total) override { range = total; }
    void SetPos(int) override { }
    void Done() override { }

    std::vector<std::string> formats;
    int range = -1;
};

// The progress says what the export does until it ends: packing the
// pictures, or, once they are packed, reading them from the cache; building
// the frames; writing the movie (a bar without steps: it has none).
TEST_F(ExportJobTest, TheProgressSaysWhatTheExportDoes)
{
    // The cache starts empty in the test's own folder, so the first export has to pack, and the
    // second finds what the first one stored.
    kvtest::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    ProgressTexts first;
    job.progress = &first;
    ASSERT_TRUE(ExportSwf(job).ok());
    // Only the first text and the last two are fixed for this run; the size check keeps end() - 2
    // inside the list and apart from the front.
    ASSERT_GE(first.formats.size(), 3u);
    EXPECT_EQ(first.formats.front(), "Packing pictures (%d/%d)");
    EXPECT_EQ(std::vector<std::string>(first.formats.end() - 2, first.formats.end()),
        (std::vector<std::string> { "Generating frame (%d/%d)", "Writing the movie" }));
    EXPECT_EQ(first.range, 0);

    // Only the project and the options pass to the second job, so the cache folder is what lets it
    // read instead of pack.
    WorkerJob again;
    again.project = project->doc.get();
    again.options = job.options;
    ProgressTexts second;
    again.progress = &second;
    ASSERT_TRUE(ExportSwf(again).ok());
    EXPECT_EQ(second.formats,
        (std::vector<std::string> {
            "Reading packed pictures (%d/%d)", "Generating frame (%d/%d)", "Writing the movie" }));
}

TEST_F(ExportJobTest, TheSmoothingChoiceMovesThePointerInTheMovieOnly)
{
    glimpser& doc = *project->doc;
    doc.track.init();
    // Two samples 400 ms apart at the same height, so x alone tells the pointer's places apart.
    for (auto [at, x] : { std::pair { 0u, int16_t(100) }, { 400u, int16_t(200) } }) {
        mouse_item m;
        m.time = doc.start_time + at;
        m.x = x;
        m.y = 90;
        doc.track.samples.push_back(m);
    }
    for (const bool smooth : { true, false }) {
        SCOPED_TRACE(smooth ? "smooth" : "not smooth");
        // The project's own setting is made the opposite of the job's option, so the expected
        // result can come only from the option. The last check of the loop sees that the export
        // did not write its choice back.
        doc.smooth_mouse_track = smooth ? 0 : 1;
        job.options.smoothMouseTrack = smooth;
        const ExportResult r = ExportSwf(job);
        ASSERT_TRUE(r.ok()) << r.error;
        const kvtest::SwfFile swf = kvtest::readSwfFile(job.options.outputPath.string());
        ASSERT_TRUE(swf.ok());
        // The pointer lies above everything else: its places are those at the
        // top depth.
        const std::vector<kvtest::ShownFrame> frames = kvtest::shownFrames(swf);
        uint16_t top = 0;
        // A frame maps depth to what is shown there in ascending order, so the last entry is the
        // highest; empty frames have none and are skipped.
        for (const auto& frame : frames)
            if (!frame.empty())
                top = std::max(top, frame.rbegin()->first);
        // A set, so a pointer resting over many frames counts once. Unsmoothed, the two sampled
        // places remain; smoothed, 400 ms in steps of 100 ms give five, both ends included.
        std::set<double> places;
        for (const auto& frame : frames)
            if (auto it = frame.find(top); it != frame.end())
                places.insert(it->second.x);
        // Smoothed: one place per frame from the first sample to the second.
        EXPECT_EQ(places.size(), smooth ? 5u : 2u);
        EXPECT_EQ(doc.smooth_mouse_track, smooth ? 0 : 1);
    }
}

// The same project gives the same movie, byte for byte, whether its blocks
// are packed on one core or on every core the process may use, and whether
// they are packed now or taken from the cache an earlier export filled.
TEST_F(ExportJobTest, TheSameProjectAlwaysExportsToTheSameBytes)
{
    kvtest::TempDir cacheHome;
    kvtest::ScopedEnv cacheAt("XDG_CACHE_HOME", cacheHome.path().string());
    // Has to name the folder the export itself uses under XDG_CACHE_HOME, since the test empties
    // it and counts its files.
    const std::filesystem::path blocks = cacheHome / "Kelvo" / "blocks";
    job.options.compress = true;
    auto exportMovie = [&] {
        const ExportResult r = ExportSwf(job);
        EXPECT_TRUE(r.ok()) << r.error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(job.options.outputPath, bytes));
        return bytes;
    };
    // A thread narrowed to one processor: the export's threads inherit it.
    std::vector<uint8_t> oneCore;
    // The narrowing holds for this thread and ends with it, so the later exports run on every core
    // again. The join comes before oneCore is read.
    std::thread([&] {
        ASSERT_TRUE(kvtest::narrowThreadToOneProcessor());
        oneCore = exportMovie();
    }).join();
    // An ASSERT inside the thread's lambda leaves only the lambda, so the test must stop here
    // itself if the narrowing failed.
    ASSERT_FALSE(oneCore.empty());
    // Without a filled folder the next export would pack anew and the comparison with cached
    // blocks would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(blocks));
    EXPECT_TRUE(kvtest::SameBytes(exportMovie(), oneCore)) << "every core, blocks from the cache";
    std::filesystem::remove_all(blocks);
    EXPECT_TRUE(kvtest::SameBytes(exportMovie(), oneCore)) << "every core, an empty cache";
    // Packed ahead for the options the export then runs with: it finds every
    // block in the cache and stores none.
    std::filesystem::remove_all(blocks);
    auto entries = [&] {
        size_t n = 0;
        // Names that start with a dot are not counted as entries.
        for (const auto& e : std::filesystem::recursive_directory_iterator(blocks))
            n += e.is_regular_file() && !e.path().filename().string().starts_with(".");
        return n;
    };
    {
        // The packer lives in this inner scope, so it has finished and is gone before the entries
        // are counted.
        const auto packer = PackAheadFor(*project->doc, job.options, BlockCache::DefaultFolder());
        ASSERT_TRUE(packer);
        ASSERT_TRUE(packer->WaitFinished(std::chrono::seconds(60)));
    }
    const size_t packedAhead = entries();
    EXPECT_GT(packedAhead, 0u);
    EXPECT_TRUE(kvtest::SameBytes(exportMovie(), oneCore)) << "blocks packed ahead";
    EXPECT_EQ(entries(), packedAhead) << "the export packed blocks itself";
    EXPECT_EQ(snapshot(*project->doc), before);
}

TEST_F(ExportJobTest, AFailedExportIsReportedAndWritesNoPage)
{
    job.options.outputPath = dir / "missing folder" / "movie.swf";
    const SwfExportRun run = RunSwfExport(nullptr, job);
    EXPECT_EQ(run.result.status, ExportStatus::Failed);
    EXPECT_TRUE(run.page.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing folder" / "movie.html"));
    // Exactly one box, and it names the path that could not be written.
    ASSERT_EQ(services.boxTexts().size(), 1u);
    EXPECT_NE(services.boxTexts()[0].find("missing folder"), std::string::npos);
}

// Memory that runs out on one of the export's threads is reported as such,
// and the project stays as it was.
TEST_F(ExportJobTest, RunningOutOfMemoryOnAWorkerIsReportedAndKeepsTheProject)
{
    struct FailingProgress : swf_callback {
        void SetTitle(const std::string&) override { }
        void SetFormat(const char*) override { }
        void SetRange(int) override { }
        void SetPos(int) override { }
        void Done() override { }
        bool IsCancelled() const override
        {
            // The owner is the thread that builds this object, the same one that calls ExportSwf,
            // so the exception arises only on threads the export starts.
            if (std::this_thread::get_id() != owner)
                throw std::bad_alloc();
            return false;
        }
        std::thread::id owner = std::this_thread::get_id();
    } progress;
    job.progress = &progress;
    const ExportResult result = ExportSwf(job);
    EXPECT_EQ(result.status, ExportStatus::Failed);
    EXPECT_EQ(result.error, "Out of memory.");
    EXPECT_FALSE(std::filesystem::exists(job.options.outputPath));
    EXPECT_EQ(snapshot(*project->doc), before);
}

TEST_F(ExportJobTest, WithoutThePlayerInTheProgramFolderTheMovieIsWrittenButNoPage)
{
    kvtest::TempDir program;
    // The page and play bar files are copied but not the player, so the player is the one thing
    // the page lacks.
    for (const char* file : { "preview.htm", "playbar1.swf", "playbar2.swf", "playbar3.swf" })
        std::filesystem::copy_file(
            std::filesystem::path(KV_BINARY_DIR) / "bin" / "data" / file, program / file);
    kvtest::FakeAppServices withoutPlayer(program.path());
    // Stands in for the fixture's services until the test ends, which is why the boxes are checked
    // on withoutPlayer.
    kvtest::ScopedAppServices installedHere(withoutPlayer);
    const SwfExportRun run = RunSwfExport(nullptr, job);
    EXPECT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_TRUE(std::filesystem::exists(job.options.outputPath));
    EXPECT_TRUE(run.page.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.html"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ruffle"));
    // The command asked before the export; nothing is reported after it.
    EXPECT_TRUE(withoutPlayer.boxTexts().empty()) << withoutPlayer.boxTexts().front();
}

TEST_F(ExportJobTest, ACancelStopsTheWorkerAndLeavesTheOldMovieAndTheProject)
{
    const std::string old = "the movie exported last time";
    ASSERT_TRUE(WriteFileAtomically(
        job.options.outputPath, { std::span(reinterpret_cast<const uint8_t*>(old.data()), old.size()) }));

    // The worker waits after its copy until the cancel has been given.
    CZipbar dialog;
    job.progress = &dialog;
    std::atomic<bool> copied = false;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // Runs on the worker: it reports that the copy exists, then blocks until the gate opens.
    job.afterCopy = [&] {
        copied = true;
        opened.wait();
    };
    ExportResult result;
    // The stop token is ignored; the cancel reaches the export through job.progress, which is the
    // dialog.
    dialog.setJob([&](std::stop_token) {
        result = ExportSwf(job);
        return result.ok();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!copied)
            return;
        // Stop, click, open, in that order. Opening the gate before the click could let the export
        // finish uncancelled, and a second tick would set the promise twice, which throws.
        poll.stop();
        dialog.findChild<QPushButton*>()->click();
        gate.set_value();
    });
    poll.start(5);
    QTimer::singleShot(60000, &dialog, [&] {
        ADD_FAILURE() << "the export did not end";
        // A poll still active means the gate was never opened. It is opened here so that the
        // worker can leave its wait; if the poll has stopped, the promise is already set.
        if (poll.isActive())
            gate.set_value();
        dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    EXPECT_EQ(dialog.outcome(), CZipbar::Outcome::Cancelled);
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(job.options.outputPath, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
    // One entry in the folder, the old movie: neither a page nor a half-written file was left
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // The job still holds its copy. Releasing it first lets the comparison also cover what that
    // release does to the project.
    job.project_copy.reset();
    EXPECT_EQ(snapshot(*project->doc), before);
}

} // namespace
} // namespace kv
