#include "export/export_swf_bitmaps.h"

#include "core/imaging/act_palette.h"
#include "export/export_images.h"
#include "export_test_project.h"
#include "platform/atomic_file.h"
#include "support/damaged_block.h"
#include "support/swf_display_list.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/swf_tag_decoder.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <variant>

namespace kv {
namespace {

using kvtest::SyntheticProject;

std::vector<uint8_t> fileBytes(const std::filesystem::path& p)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadWholeFile(p, out)) << p;
    return out;
}

size_t filesIn(const std::filesystem::path& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class ExportSwfBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override { act_palette_select("windows"); }

    // A project of random overlapping blocks through the image pass, without
    // a play bar.
    std::unique_ptr<SyntheticProject> project(
        int frames, int code = EXPORT_QUALITY_HIGH, int w = 160, int h = 120)
    {
        auto p = std::make_unique<SyntheticProject>(w, h, kvtest::paletteColours());
        p->doc->control_bar_style = 0;
        p->addRandomFrames(frames, 1234);
        EXPECT_TRUE(PrepareExportImages(*p->doc, code, builtin_palette_windows(), nullptr, false));
        return p;
    }

    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
};

// Which frame blocks (frame × 8 + block) a recording still shows after
// frame `last`: those with at least one pixel no later block painted over.
std::set<int> visibleBlocks(const SyntheticProject& p, size_t last)
{
    std::vector<int> owner;
    p.compose(last, &owner);
    return { owner.begin(), owner.end() };
}

// How a block shows in a movie: the shape that holds its picture, moved by
// a translation (twips).
struct Placement {
    uint16_t id = 0;
    int32_t dx = 0, dy = 0;
    auto operator<=>(const Placement&) const = default;
};

// The blocks of a project after its image pass and where the movie places
// them: the shapes are defined in block order, and a block equal to an
// earlier one (kind, size, bytes) places that one's shape again.
class MoviePlacements {
public:
    MoviePlacements(const kvtest::SwfFile& swf, const SyntheticProject& p)
    {
        const auto shapes = swf.all<kvtest::SwfShape>();
        size_t next = 0;
        std::vector<std::pair<const kv::rect_item*, int>> defined; // block of each shape
        for (size_t f = 0; f < p.frames.size(); ++f) {
            const kv::rect_item& frame = *p.doc->frames[f];
            for (int b = 0; b < frame.count; ++b) {
                Placement at;
                const Rect& r = frame.rects[size_t(b)];
                auto same = std::find_if(defined.begin(), defined.end(), [&](const auto& d) {
                    const Rect& dr = d.first->rects[size_t(d.second)];
                    return d.first->kinds[size_t(d.second)] == frame.kinds[size_t(b)]
                        && dr.width() == r.width() && dr.height() == r.height()
                        && d.first->data[size_t(d.second)] == frame.data[size_t(b)];
                });
                if (same != defined.end()) {
                    const Rect& dr = same->first->rects[size_t(same->second)];
                    at = { shapes.at(size_t(same - defined.begin()))->id, (r.left - dr.left) * 20,
                        (r.top - dr.top) * 20 };
                } else {
                    at = { shapes.at(next++)->id, 0, 0 };
                    defined.emplace_back(&frame, b);
                }
                const int block = int(f * 8) + b;
                byBlock[block] = at;
                m_blocks[at].push_back(block);
            }
        }
        definedShapes = next;
    }

    // The block a display-list item shows after frame `last`: the latest
    // block up to that frame with that placement.
    int BlockShown(const kvtest::SwfDisplayItem& item, size_t last) const
    {
        const auto it = m_blocks.find({ item.characterId, item.matrix.translateX, item.matrix.translateY });
        if (it == m_blocks.end())
            return -1;
        int shown = -1;
        for (int block : it->second)
            if (size_t(block / 8) <= last)
                shown = block;
        return shown;
    }

    std::map<int, Placement> byBlock;
    size_t definedShapes = 0;

private:
    std::map<Placement, std::vector<int>> m_blocks;
};

TEST_F(ExportSwfBitmapsTest, ManyOverlappingBlocksBecomeAMovieThatKeepsOnlyTheVisibleOnes)
{
    auto p = project(40);
    const auto out = dir / "movie.swf";
    ASSERT_TRUE(ExportSwfBitmaps(out, *p->doc, nullptr).ok());

    const kvtest::SwfFile swf = kvtest::readSwfFile(out.string());
    ASSERT_TRUE(swf.ok()) << swf.problems.front();
    EXPECT_EQ(std::string(swf.header.signature), "FWS");
    EXPECT_EQ(swf.header.version, 7);
    EXPECT_EQ(swf.frameRate(), 10.0);
    EXPECT_EQ(swf.header.frameSize, (kvtest::SwfRect { 0, 160 * 20, 0, 120 * 20 }));
    EXPECT_EQ(swf.header.frameCount, 40);

    // One bitmap and one shape per distinct block (the small uniform ones
    // repeat); every block at the place its rectangle says, its edges on
    // pixel boundaries.
    size_t blocks = 0;
    for (const auto& f : p->frames)
        blocks += f.blocks.size();
    const MoviePlacements placements(swf, *p);
    EXPECT_LT(placements.definedShapes, blocks);
    const auto bitmaps = swf.all<kvtest::SwfBitmap>();
    EXPECT_EQ(bitmaps.size(), placements.definedShapes);
    EXPECT_EQ(swf.all<kvtest::SwfShape>().size(), placements.definedShapes);
    EXPECT_EQ(swf.all<kvtest::SwfShape>()[0]->bounds, (kvtest::SwfRect { 0, 160 * 20 - 1, 0, 120 * 20 - 1 }));

    // The display list after each frame holds exactly the blocks that still show.
    kvtest::SwfDisplayList list(swf);
    uint16_t deepest = 0;
    for (size_t f = 0; f < p->frames.size(); ++f) {
        ASSERT_TRUE(list.step());
        std::set<int> shown;
        for (const auto& [depth, item] : list.items()) {
            shown.insert(placements.BlockShown(item, f));
            deepest = std::max(deepest, depth);
        }
        EXPECT_EQ(shown, visibleBlocks(*p, f)) << "after frame " << f;
    }
    EXPECT_TRUE(list.problems().empty()) << list.problems().front();
    EXPECT_EQ(deepest, blocks - 1); // below the limit, one depth per block

    KV_SKIP_WITHOUT_WEB_CHECKS();
    const auto parsed = kvtest::runSwfParser(out);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.frameCount, 40);
    EXPECT_EQ(parsed.tagCounts.at("ShowFrame"), 40);
    EXPECT_EQ(parsed.tagCounts.at("DefineBitmap")
            + (parsed.tagCounts.count("DefineJpegImage") ? parsed.tagCounts.at("DefineJpegImage") : 0),
        int(placements.definedShapes))
        << parsed.json.substr(0, 300);
}

// A caret that blinks and a window that comes back elsewhere: each picture
// is defined once and placed again, moved where it shows, and the movie is
// smaller than one that defines every block.
TEST_F(ExportSwfBitmapsTest, ARecordingThatRepeatsItselfDefinesEachPictureOnce)
{
    SyntheticProject p(160, 120, kvtest::paletteColours());
    p.doc->control_bar_style = 0;
    p.addFrame({ 0, { { { 0, 0, 160, 120 }, 1 } } });
    for (uint32_t n = 1; n <= 20; ++n) {
        const int x = n <= 10 ? 10 : 90;
        p.addFrame({ n * 100, { { Rect::fromSize(x, 20, 50, 40), n % 2 ? 3u : 4u } } });
    }
    ASSERT_TRUE(PrepareExportImages(*p.doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false));
    const auto out = dir / "repeats.swf";
    ASSERT_TRUE(ExportSwfBitmaps(out, *p.doc, nullptr).ok());
    const auto every = dir / "every.swf";
    ASSERT_TRUE(ExportSwfBitmaps(every, *p.doc, nullptr, { .reuseRepeatedBlocks = false }).ok());

    const kvtest::SwfFile swf = kvtest::readSwfFile(out.string());
    ASSERT_TRUE(swf.ok()) << swf.problems.front();
    EXPECT_EQ(swf.all<kvtest::SwfBitmap>().size(), 3u); // the background and the two caret pictures
    EXPECT_EQ(swf.all<kvtest::SwfShape>().size(), 3u);
    EXPECT_EQ(kvtest::readSwfFile(every.string()).all<kvtest::SwfBitmap>().size(), 21u);
    EXPECT_LT(std::filesystem::file_size(out) * 4, std::filesystem::file_size(every));

    const MoviePlacements placements(swf, p);
    kvtest::SwfDisplayList list(swf);
    for (size_t f = 0; f < p.frames.size(); ++f) {
        ASSERT_TRUE(list.step());
        std::set<int> shown;
        for (const auto& [depth, item] : list.items())
            shown.insert(placements.BlockShown(item, f));
        EXPECT_EQ(shown, visibleBlocks(p, f)) << "after frame " << f;
    }
    EXPECT_TRUE(list.problems().empty()) << list.problems().front();
    EXPECT_EQ(placements.byBlock.at(15 * 8), (Placement { placements.byBlock.at(1 * 8).id, 80 * 20, 0 }));
}

// The values of a Push record (strings and 32-bit integers; other kinds end
// the list).
std::vector<std::variant<std::string, int32_t>> pushed(const kvtest::SwfAction& a)
{
    std::vector<std::variant<std::string, int32_t>> out;
    for (size_t at = 0; a.code == 0x96 && at < a.data.size();) {
        const uint8_t type = a.data[at++];
        if (type == 0) {
            const auto end = std::find(a.data.begin() + long(at), a.data.end(), 0);
            out.emplace_back(std::string(a.data.begin() + long(at), end));
            at = size_t(end - a.data.begin()) + 1;
        } else if (type == 7 && at + 4 <= a.data.size()) {
            out.emplace_back(int32_t(
                a.data[at] | a.data[at + 1] << 8 | a.data[at + 2] << 16 | uint32_t(a.data[at + 3]) << 24));
            at += 4;
        } else {
            break;
        }
    }
    return out;
}

std::optional<uint16_t> definedId(const kvtest::SwfTag& tag)
{
    return std::visit(
        [](const auto& body) -> std::optional<uint16_t> {
            if constexpr (requires { body.id; })
                return body.id;
            else
                return std::nullopt;
        },
        tag.decoded);
}

bool isStop(const kvtest::SwfTag& tag)
{
    const auto* a = tag.as<kvtest::SwfDoAction>();
    return a && a->actions.size() == 1 && a->actions[0].code == 0x07;
}

// Frame 0 holds the background, the stage script and the bar; the recording
// starts after the bar's frames, its blocks above the bar's depths and ids,
// and the script's stop frames name the frames where the movie stops.
TEST_F(ExportSwfBitmapsTest, FrameZeroHoldsTheBackgroundTheStageScriptAndThePlayBar)
{
    struct Case {
        const char* name;
        int style;
        int frames;
        int wantStyle, barHeight;
    } cases[] = {
        { "no bar", 0, 5, 0, 0 },
        { "style 1", 1, 5, 1, 32 },
        { "style 3", 3, 5, 3, 30 },
        { "style 2, nothing recorded", 2, 0, 2, 32 },
        { "no bar, nothing recorded", 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = project(c.frames);
        p->doc->control_bar_style = uint8_t(c.style);
        p->doc->play_speed = 2; // recorded at 0..400 ms: stage frames 0, 0, 1, 1, 2
        if (c.frames)
            p->doc->stop_flags = { 400 };
        const auto out = dir / "frame0.swf";
        const ExportResult r = ExportSwfBitmaps(out, *p->doc, nullptr, {});
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.playbarStyle, c.wantStyle);
        const bool bar = c.wantStyle != 0;

        const auto swf = kvtest::readSwfFile(out.string());
        ASSERT_TRUE(swf.ok()) << swf.problems.front();
        EXPECT_EQ(swf.header.frameSize, (kvtest::SwfRect { 0, 160 * 20, 0, (120 + c.barHeight) * 20 }));
        const auto frames = swf.frames();
        const size_t first = kv::GotoFrameTarget(0, bar); // the file frame of the recording's first
        const uint32_t stageFrames = c.frames ? kv::StageFrameOffset(bar) + 3 : 1;
        EXPECT_EQ(swf.header.frameCount, (bar ? kPlaybarOwnFrames : 0) + stageFrames);
        ASSERT_EQ(frames.size(), size_t(swf.header.frameCount));

        ASSERT_GE(frames[0].size(), 2u);
        EXPECT_TRUE(frames[0][0]->as<kvtest::SwfBackground>());
        const auto* script = frames[0][1]->as<kvtest::SwfDoAction>();
        ASSERT_TRUE(script);
        ASSERT_FALSE(script->actions.empty());
        EXPECT_EQ(
            pushed(script->actions[0]), (std::vector<std::variant<std::string, int32_t>> { "width", 160 }));
        // The bar's definitions and placements stay in its ids and depths.
        for (size_t f = 0; f < first; ++f)
            for (size_t i = f == 0 ? 2 : 0; i < frames[f].size(); ++i) {
                EXPECT_LE(definedId(*frames[f][i]).value_or(0), kPlaybarReservedIds);
                if (const auto* place = frames[f][i]->as<kvtest::SwfPlace>()) {
                    EXPECT_LT(place->depth, kPlaybarFirstFreeDepth);
                }
            }
        EXPECT_EQ(swf.all<kvtest::SwfButton>().empty(), !bar) << "the bar's keys";
        if (!c.frames)
            continue;

        // The recording's first block: after the bar's ids, at the first free depth.
        const kvtest::SwfPlace* firstPlace = nullptr;
        for (const kvtest::SwfTag* t : frames[first]) {
            if (const auto id = definedId(*t)) {
                EXPECT_GT(*id, bar ? kPlaybarReservedIds : 0u);
            }
            if (const auto* place = t->as<kvtest::SwfPlace>(); place && !firstPlace)
                firstPlace = place;
        }
        ASSERT_TRUE(firstPlace);
        EXPECT_EQ(firstPlace->depth, bar ? kPlaybarFirstFreeDepth : 0);

        // _stag holds the flag's frame counted from 1 over the recording's
        // frames; the movie stops there.
        std::vector<std::variant<std::string, int32_t>> values;
        for (const auto& a : script->actions)
            for (auto& v : pushed(a))
                values.push_back(v);
        const auto stag
            = std::find(values.begin(), values.end(), std::variant<std::string, int32_t>("_stag"));
        ASSERT_NE(stag, values.end());
        ASSERT_LT(stag + 1, values.end());
        EXPECT_EQ(*(stag + 1), (std::variant<std::string, int32_t>(3)));
        const size_t stopFrame = first + 3 - 1;
        for (size_t f = 0; f < frames.size(); ++f)
            EXPECT_EQ(std::any_of(frames[f].begin(), frames[f].end(), [](auto* t) { return isStop(*t); }),
                f == stopFrame)
                << "file frame " << f;
    }
}

// The user chose a bar: a bar file that cannot be used fails the export with
// the file's path and the reason, and no movie is written.
TEST_F(ExportSwfBitmapsTest, ABarFileThatCannotBeUsedFailsTheExportAndWritesNoMovie)
{
    struct Case {
        const char* name;
        const char* contents; // null: no file
        const char* reason;
    } cases[] = {
        { "missing", nullptr, "No such file or directory" },
        { "damaged", "FWS not a bar", "not a play bar file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir bars;
        const std::filesystem::path barFile = bars / "playbar2.swf";
        if (c.contents)
            std::ofstream(barFile) << c.contents;
        auto p = project(5);
        p->doc->control_bar_style = 2;
        kvtest::TempDir movies;
        const ExportResult r
            = ExportSwfBitmaps(movies / "m.swf", *p->doc, nullptr, { .playbarFolder = bars.path() });
        EXPECT_EQ(r.status, ExportStatus::Failed);
        EXPECT_NE(r.error.find("play bar"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(barFile.string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_TRUE(std::filesystem::is_empty(movies.path())) << "nothing half made";
    }
}

TEST_F(ExportSwfBitmapsTest, DepthsStayBelowTheLimitAndBlocksKeepTheirOrder)
{
    // A recording of frames that cover the whole canvas and of frames that
    // change small parts; with a low limit the shown blocks are renumbered
    // often, and the display list still shows what the recording shows.
    auto p = project(120);
    for (uint32_t n = 0; n < 60; ++n)
        p->addFrame({ 12000 + n * 100, { { { 0, 0, 160, 120 }, n + 1 } } });
    ASSERT_TRUE(PrepareExportImages(*p->doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false));
    for (int32_t limit : { 150, 65000 }) {
        SCOPED_TRACE(limit);
        const auto out = dir / "renumbered.swf";
        const ExportResult r = ExportSwfBitmaps(out, *p->doc, nullptr, { .depthLimit = limit });
        ASSERT_TRUE(r.ok()) << r.error;
        const auto swf = kvtest::readSwfFile(out.string());
        kvtest::SwfDisplayList list(swf);
        const MoviePlacements placements(swf, *p);
        uint16_t deepest = 0;
        for (size_t f = 0; f < p->frames.size(); ++f) {
            ASSERT_TRUE(list.step());
            int previous = -1;
            for (const auto& [depth, item] : list.items()) { // by depth: blocks in recorded order
                const int block = placements.BlockShown(item, f);
                EXPECT_GT(block, previous) << "frame " << f;
                previous = block;
                deepest = std::max(deepest, depth);
            }
        }
        EXPECT_TRUE(list.problems().empty()) << list.problems().front();
        EXPECT_LT(deepest, limit);
    }
    const ExportResult tooMany = ExportSwfBitmaps(dir / "m.swf", *p->doc, nullptr, { .depthLimit = 3 });
    EXPECT_EQ(tooMany.status, ExportStatus::Failed);
    EXPECT_NE(tooMany.error.find("layers"), std::string::npos);
}

TEST_F(ExportSwfBitmapsTest, StopFlagsAndFramesBeforeTheStartLandOnTheFirstFrames)
{
    auto p = project(5);
    p->doc->start_time = 200;
    p->doc->stop_flags = { 0, 300, 340 }; // 0 lies before the start
    const auto out = dir / "stops.swf";
    ASSERT_TRUE(ExportSwfBitmaps(out, *p->doc, nullptr).ok());
    const auto swf = kvtest::readSwfFile(out.string());
    // Frames 0, 100 (before the start) are the first frame and a skipped one;
    // 200, 300, 400 go to 0, 1, 2.
    EXPECT_EQ(swf.header.frameCount, 3);
    const auto frames = swf.frames();
    auto stops = [&](size_t f) {
        return std::count_if(frames.at(f).begin(), frames.at(f).end(), [](auto* t) { return isStop(*t); });
    };
    EXPECT_EQ(stops(0), 1);
    EXPECT_EQ(stops(1), 2);
    EXPECT_EQ(stops(2), 0);
}

// A block whose packed data is damaged (opening the project reads only its
// header) goes into no movie: the image pass empties it, its frame keeps the
// picture before, and the end notice says how many frames show one. A
// recorded block does not decode in the pass; one already in the movie's
// form (from an earlier pass) is checked there, as the movie would take it
// as it is.
TEST_F(ExportSwfBitmapsTest, ABlockThatDoesNotUnpackKeepsThePictureBeforeAndIsNamed)
{
    for (const bool inMovieForm : { false, true }) {
        SCOPED_TRACE(inMovieForm ? "a block in the movie's form" : "a recorded block");
        SyntheticProject p(160, 120, kvtest::paletteColours());
        p.doc->control_bar_style = 0;
        p.addFrame({ 0, { { { 0, 0, 160, 120 }, 1 } } });
        p.addFrame({ 100, { { Rect::fromSize(10, 20, 50, 40), 3 } } });
        p.addFrame({ 200, { { Rect::fromSize(90, 30, 50, 40), 4 } } });
        if (inMovieForm) {
            ASSERT_TRUE(
                PrepareExportImages(*p.doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false));
        }
        std::vector<uint8_t>& damaged = p.doc->frames[1]->data[0];
        kvtest::damagePackedStream(damaged);
        ASSERT_EQ(lossless_decode(damaged), nullptr);

        SwfBitmapsOptions options;
        ASSERT_TRUE(PrepareExportImages(*p.doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr,
            false, 0, nullptr, &options.damagedFrames));
        const auto out = dir / "damaged.swf";
        const ExportResult written = ExportSwfBitmaps(out, *p.doc, nullptr, options);
        ASSERT_TRUE(written.ok()) << written.error;
        EXPECT_EQ(written.notice,
            "There are some errors in the file. Part of the data might be lost.\n"
            "Damaged frames, which show the picture before them: 1");
        const kvtest::SwfFile swf = kvtest::readSwfFile(out.string());
        ASSERT_TRUE(swf.ok()) << swf.problems.front();
        EXPECT_EQ(swf.all<kvtest::SwfBitmap>().size(), 2u);
        kvtest::SwfDisplayList list(swf);
        std::vector<size_t> shown;
        while (list.step())
            shown.push_back(list.items().size());
        EXPECT_EQ(shown, (std::vector<size_t> { 1, 1, 2 }));
    }
}

TEST_F(ExportSwfBitmapsTest, AFailedExportLeavesThePreviousMovieAndNoOtherFile)
{
    auto p = project(3);
    const auto out = dir / "movie.swf";
    const std::string previous = "previous movie";
    ASSERT_TRUE(WriteFileAtomically(
        out, { std::span(reinterpret_cast<const uint8_t*>(previous.data()), previous.size()) }));
    p->doc->stop_flags = { 4000000000u }; // far beyond the longest movie
    for (bool compress : { false, true }) {
        const ExportResult r = ExportSwfBitmaps(out, *p->doc, nullptr, { .compress = compress });
        EXPECT_EQ(r.status, ExportStatus::Failed);
        EXPECT_FALSE(r.error.empty());
        const auto bytes = fileBytes(out);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "previous movie");
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
    const ExportResult missing = ExportSwfBitmaps(dir / "no such folder" / "m.swf", *p->doc, nullptr);
    EXPECT_EQ(missing.status, ExportStatus::Failed);
    EXPECT_NE(missing.error.find("no such folder"), std::string::npos);
}

TEST_F(ExportSwfBitmapsTest, TheCompressedFormInflatesToTheUncompressedMovie)
{
    auto p = project(12);
    const auto plain = dir / "plain.swf", packed = dir / "packed.swf";
    ASSERT_TRUE(ExportSwfBitmaps(plain, *p->doc, nullptr).ok());
    ASSERT_TRUE(ExportSwfBitmaps(packed, *p->doc, nullptr, { .compress = true }).ok());
    const auto fws = fileBytes(plain), cws = fileBytes(packed);
    ASSERT_GT(cws.size(), 8u);
    EXPECT_EQ(std::string(cws.begin(), cws.begin() + 3), "CWS");
    EXPECT_TRUE(std::equal(fws.begin() + 3, fws.begin() + 8, cws.begin() + 3)); // version and length
    std::vector<uint8_t> body;
    std::string error;
    ASSERT_TRUE(kvtest::inflateZlib(std::span(cws).subspan(8), fws.size(), body, error)) << error;
    EXPECT_TRUE(std::equal(body.begin(), body.end(), fws.begin() + 8, fws.end()));
    EXPECT_EQ(body.size() + 8, fws.size());
    EXPECT_EQ(filesIn(dir.path()), 2u); // no scratch file stays
}

} // namespace
} // namespace kv
