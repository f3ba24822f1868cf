// The whole-movie operations on small synthetic movies: what each does to
// frames, times, samples and stop flags, that every composed picture is what
// it must be, and that refused or cancelled operations change nothing.
#include "core/document/glimpser.h"

#include "core/document/change_finder.h"
#include "core/document/frame_picture.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/jpeg_encode.h"
#include "core/imaging/surface_resize.h"
#include "fake_document_objects.h"
#include "movie_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace kv {
namespace {

using kvtest::buildMovie;
using kvtest::MovieState;
using kvtest::pictureAt;

class MovieOps : public ::testing::Test, protected kvtest::DocumentTestEnv { };

// Every time at which the movie can show something new, up to end.
std::vector<uint32_t> probeTimes(uint32_t from, uint32_t end)
{
    std::vector<uint32_t> out;
    for (uint32_t t = from; t <= end; t += 50)
        out.push_back(t);
    return out;
}

TEST_F(MovieOps, SplitGivesEachPartItsFramesSamplesAndFlagsWithAFullPictureAtThePoint)
{
    for (int former : { 0, 1 }) {
        SCOPED_TRACE(former);
        glimpser doc;
        buildMovie(doc);
        glimpser original;
        buildMovie(original);
        const uint32_t p = 1450; // between frames
        std::unique_ptr<glimpser> part = doc.split(p, former);
        ASSERT_TRUE(part);
        glimpser& early = former ? *part : doc;
        glimpser& late = former ? doc : *part;

        EXPECT_EQ(early.start_time, 1000u);
        EXPECT_EQ(early.end_time, p);
        EXPECT_EQ(late.start_time, p);
        EXPECT_EQ(late.end_time, original.end_time);
        EXPECT_EQ(kvtest::frameTimes(early), (std::vector<uint32_t> { 1000, 1100, 1200, 1300, 1400 }));
        ASSERT_EQ(late.frames.size(), 8u);
        EXPECT_EQ(late.frames[0]->time, p);
        EXPECT_EQ(late.frames[0]->count, 1);
        EXPECT_EQ(late.frames[0]->rects[0], original.capture_rect);
        EXPECT_EQ(late.frames[1]->time, 1500u);
        EXPECT_EQ(part->capture_rect, original.capture_rect);
        EXPECT_EQ(part->canvas_rect, original.canvas_rect);

        // Each part shows what the whole movie showed.
        for (uint32_t t : probeTimes(1000, 2200)) {
            const glimpser& holder = t <= p ? early : late;
            EXPECT_EQ(
                kvtest::maxChannelDifference(pictureAt(holder, t).get(), pictureAt(original, t).get()), 0)
                << t;
        }
        EXPECT_EQ(early.track.samples.size(), 5u);
        EXPECT_EQ(late.track.samples.size(), 7u);
        EXPECT_EQ(late.track.samples.front().time, 1500u);
        EXPECT_EQ(early.stop_flags, std::vector<uint32_t> {});
        EXPECT_EQ(late.stop_flags, std::vector<uint32_t> { 1600 });
        EXPECT_EQ(part->track.cursor_count, doc.track.cursor_count);
        EXPECT_EQ(part->track.cursors[0].owned, 0);
    }
}

TEST_F(MovieOps, SplitOutsideTheMovieChangesNothing)
{
    glimpser doc;
    buildMovie(doc);
    const MovieState before(doc);
    for (uint32_t p : { 0u, 1000u, doc.end_time, doc.end_time + 100 }) {
        EXPECT_FALSE(doc.split(p, 0)) << p;
        EXPECT_FALSE(doc.split(p, 1)) << p;
    }
    EXPECT_EQ(MovieState(doc), before);
}

TEST_F(MovieOps, MergePlacesTheCanvasesByAlignment)
{
    struct Case {
        int alignment;
        Point shiftA, shiftB;
    };
    // A: 640 × 480 at (0, 0); B: 400 × 300 at (0, 0).
    const Case cases[] = {
        { 0, { 0, 0 }, { 0, 0 } },
        { 4, { 0, 0 }, { 120, 90 } },
        { 8, { 0, 0 }, { 240, 180 } },
        { 2, { 0, 0 }, { 240, 0 } },
        { 6, { 0, 0 }, { 0, 180 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        glimpser a, b;
        buildMovie(a, { .capture = { 0, 0, 640, 480 }, .start = 0, .frames = 2 });
        buildMovie(b, { .capture = { 0, 0, 400, 300 }, .start = 0, .frames = 2 });
        a.end_time = 10000;
        b.end_time = 5000;
        const Rect bBlock = b.frames[1]->rects[0];
        const mouse_item bSample = b.track.samples.front();
        ASSERT_TRUE(a.merge(b, c.alignment));
        EXPECT_EQ(a.canvas_rect, (Rect { 0, 0, 640, 480 }));
        EXPECT_EQ(a.capture_rect, (Rect { 0, 0, 640, 480 }));
        ASSERT_EQ(a.frames.size(), 4u);
        EXPECT_EQ(a.frames[2]->time, 10200u);
        EXPECT_EQ(a.frames[3]->rects[0], bBlock.translated(c.shiftB.x, c.shiftB.y));
        EXPECT_EQ(a.frames[0]->rects[0], (Rect { 0, 0, 640, 480 }));
        const mouse_item& merged = *std::next(a.track.samples.begin(), 2);
        EXPECT_EQ(merged.x, bSample.x + c.shiftB.x);
        EXPECT_EQ(merged.y, bSample.y + c.shiftB.y);
        EXPECT_EQ(merged.time, 10200u);
    }
}

TEST_F(MovieOps, MergeOfTheSmallerIntoTheLargerShiftsTheSmallerOnly)
{
    // B is the larger: A moves.
    glimpser a, b;
    buildMovie(a, { .capture = { 10, 10, 410, 310 }, .start = 0, .frames = 2 });
    buildMovie(b, { .capture = { 0, 0, 640, 480 }, .start = 0, .frames = 2 });
    const Rect aBlock = a.frames[1]->rects[0];
    ASSERT_TRUE(a.merge(b, 4));
    EXPECT_EQ(a.canvas_rect, (Rect { 0, 0, 640, 480 }));
    EXPECT_EQ(a.frames[1]->rects[0], aBlock.translated(120 - 10, 90 - 10));
    EXPECT_EQ(a.capture_rect, (Rect { 0, 0, 640, 480 }));
}

TEST_F(MovieOps, MergeRunsToTheEndOfTheAppendedMovie)
{
    // The appended movie starts 200 ms after this one's end and keeps its
    // whole length: its last moment is not left beyond the end.
    glimpser a, b;
    buildMovie(a, { .start = 0, .frames = 2 });
    buildMovie(b, { .start = 300, .frames = 2 });
    a.end_time = 10000;
    b.end_time = 5300;
    b.stop_flags = { 5300 };
    ASSERT_TRUE(a.merge(b, 0));
    EXPECT_EQ(a.frames[2]->time, 10200u);
    EXPECT_EQ(a.end_time, 15200u);
    EXPECT_EQ(a.stop_flags.back(), 15200u);
    EXPECT_EQ(a.stop_flags.back(), a.end_time);
}

TEST_F(MovieOps, MergeJoinsTheCursorTables)
{
    glimpser a, b;
    buildMovie(a, { .frames = 2 });
    buildMovie(b, { .frames = 2 });
    // b: entry 0 the same arrow as a's, entry 1 a shape a lacks.
    b.track.cursor_count = 2;
    b.track.cursors[1].hotspot_x = 7;
    b.track.cursors[1].owned = 1;
    b.track.samples.front().cursor = 1;
    std::next(b.track.samples.begin())->cursor = 0;
    ASSERT_TRUE(a.merge(b, 0));
    EXPECT_EQ(a.track.cursor_count, 2);
    EXPECT_EQ(a.track.cursors[1].hotspot_x, 7);
    EXPECT_EQ(a.track.cursors[1].owned, 1);
    EXPECT_EQ(b.track.cursors[1].owned, 0);
    const auto merged = std::next(a.track.samples.begin(), 2);
    EXPECT_EQ(merged->cursor, 1);
    EXPECT_EQ(std::next(merged)->cursor, 0);

    // A full table keeps no index for new shapes: their samples show entry 0.
    glimpser full, c;
    buildMovie(full, { .frames = 2 });
    buildMovie(c, { .frames = 2 });
    full.track.cursor_count = mouse_track::kMaxCursors;
    for (int i = 1; i < mouse_track::kMaxCursors; ++i)
        full.track.cursors[size_t(i)].hotspot_y = uint16_t(100 + i);
    c.track.cursor_count = 2;
    c.track.cursors[1].hotspot_x = 9;
    c.track.samples.front().cursor = 1;
    ASSERT_TRUE(full.merge(c, 0));
    EXPECT_EQ(full.track.cursor_count, mouse_track::kMaxCursors);
    EXPECT_EQ(std::next(full.track.samples.begin(), 2)->cursor, 0);
}

TEST_F(MovieOps, SplitThenMergeGivesBackEveryPicture)
{
    glimpser doc, original;
    buildMovie(doc);
    buildMovie(original);
    const uint32_t p = 1500; // on a frame
    std::unique_ptr<glimpser> late = doc.split(p, 0);
    ASSERT_TRUE(late);
    ASSERT_TRUE(doc.merge(*late, 0));
    // The second part comes back 200 ms later, its first frame a full picture.
    EXPECT_EQ(doc.frames.size(), original.frames.size());
    EXPECT_EQ(doc.frames[5]->time, 1700u);
    EXPECT_EQ(doc.frames[5]->rects[0], doc.capture_rect);
    EXPECT_EQ(doc.frames[6]->time, 1800u);
    EXPECT_EQ(doc.end_time, original.end_time + 200);
    EXPECT_EQ(doc.track.samples.size(), original.track.samples.size());
    EXPECT_EQ(doc.stop_flags, std::vector<uint32_t> { 1800 });
    for (uint32_t t : probeTimes(1000, 2300)) {
        const uint32_t mergedTime = t < p ? t : t + 200;
        EXPECT_EQ(
            kvtest::maxChannelDifference(pictureAt(doc, mergedTime).get(), pictureAt(original, t).get()), 0)
            << t;
    }
}

TEST_F(MovieOps, ResizeToTheSameSizeChangesNoFrame)
{
    glimpser doc;
    buildMovie(doc);
    const MovieState before(doc);
    kvtest::RecordingProgress progress;
    EXPECT_TRUE(doc.resize(96, 64, true, &progress));
    EXPECT_EQ(MovieState(doc), before);
}

TEST_F(MovieOps, ResizeScalesFramesSamplesAndRectangles)
{
    for (bool smooth : { true, false }) {
        SCOPED_TRACE(smooth);
        glimpser doc, original;
        const kvtest::MovieShape shape { .capture = { 200, 100, 296, 164 } };
        buildMovie(doc, shape);
        buildMovie(original, shape);
        kvtest::RecordingProgress progress;
        ASSERT_TRUE(doc.resize(48, 32, smooth, &progress));
        EXPECT_EQ(doc.capture_rect, (Rect { 100, 50, 148, 82 }));
        EXPECT_EQ(doc.canvas_rect, doc.capture_rect);
        EXPECT_EQ(progress.range, 12);
        EXPECT_EQ(progress.done, 1);
        EXPECT_EQ(kvtest::frameTimes(doc), kvtest::frameTimes(original));
        // Positions halve, cut toward zero, negative ones too.
        auto o = original.track.samples.begin();
        for (const mouse_item& s : doc.track.samples) {
            EXPECT_EQ(s.x, int16_t(o->x / 2));
            EXPECT_EQ(s.y, int16_t(o->y / 2));
            ++o;
        }
        for (const auto& f : doc.frames)
            for (int i = 0; i < f->count; ++i)
                EXPECT_TRUE(doc.capture_rect.contains(f->rects[size_t(i)])) << f->time;
        // Each composed picture is the original's scaled by the same filter.
        for (uint32_t t : probeTimes(1100, 2200)) {
            SurfacePtr want = pictureAt(original, t);
            ASSERT_TRUE(want);
            want = smooth ? surface_resize_smooth(*want, 48, 32) : surface_resize_nearest(*want, 48, 32);
            EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), want.get()), 0) << t;
        }
    }
}

TEST_F(MovieOps, ResizeRefusedOrCancelledChangesNothing)
{
    glimpser doc;
    buildMovie(doc);
    const MovieState before(doc);
    kvtest::RecordingProgress cancelling(5);
    EXPECT_FALSE(doc.resize(48, 32, true, &cancelling));
    EXPECT_EQ(cancelling.done, 0);
    EXPECT_FALSE(doc.resize(0, 32, true, nullptr));
    EXPECT_EQ(MovieState(doc), before);

    glimpser empty;
    EXPECT_FALSE(empty.resize(48, 32, true, nullptr));
}

// Goto targets and markers are the objects layer's; see its tests.
TEST_F(MovieOps, CutRemovesTheSpanAndKeepsEveryPictureOutsideIt)
{
    struct Case {
        uint32_t from, to; // ms from the start
    };
    // Inside the movie, from its very start, and running past the last frame.
    const Case cases[] = { { 250, 620 }, { 200, 500 }, { 0, 330 }, { 700, 2000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        glimpser doc, original;
        buildMovie(doc);
        buildMovie(original);
        const uint32_t d = c.to - c.from;
        // The editing view's lists: every frame up to the first one at or
        // after the span's start (which the span removes, with its change),
        // and up to the first one after the span.
        std::vector<const rect_item*> atStart, afterEnd;
        for (const auto& f : doc.frames) {
            if (atStart.empty() || atStart.back()->time < 1000 + c.from)
                atStart.push_back(f.get());
            if (afterEnd.empty() || afterEnd.back()->time <= 1000 + c.to)
                afterEnd.push_back(f.get());
        }
        ASSERT_TRUE(doc.cut_time_span(c.from, c.to, &atStart, &afterEnd));
        EXPECT_EQ(doc.end_time, original.end_time - d);
        std::vector<uint32_t> want;
        for (uint32_t t : kvtest::frameTimes(original))
            if (t < 1000 + c.from)
                want.push_back(t);
            else if (t > 1000 + c.to)
                want.push_back(t - d);
        EXPECT_EQ(kvtest::frameTimes(doc), want);
        for (const auto& f : doc.frames)
            EXPECT_LE(f->count, rect_item::kMaxBlocks);
        // Before the span the movie is as it was; then it shows the picture
        // before the span until the first frame after it, and from there on
        // what it showed d later.
        const uint32_t spanStart = 1000 + c.from;
        uint32_t firstAfter = UINT32_MAX;
        for (uint32_t t : want)
            if (t > spanStart) {
                firstAfter = t;
                break;
            }
        for (uint32_t t : probeTimes(1000, 2400)) {
            const uint32_t originalTime = t <= spanStart ? t : t <= firstAfter ? spanStart : t + d;
            EXPECT_EQ(kvtest::maxChannelDifference(
                          pictureAt(doc, t).get(), pictureAt(original, originalTime).get()),
                0)
                << t;
        }
        size_t samples = 0;
        for (const mouse_item& s : original.track.samples)
            samples += s.time < 1000 + c.from || s.time > 1000 + c.to;
        EXPECT_EQ(doc.track.samples.size(), samples);
    }
}

TEST_F(MovieOps, CutShiftsLaterStopFlagsAndDropsThoseInside)
{
    glimpser doc;
    buildMovie(doc);
    doc.stop_flags = { 1100, 1300, 1500, 1900 };
    ASSERT_TRUE(doc.cut_time_span(300, 500, nullptr, nullptr));
    EXPECT_EQ(doc.stop_flags, (std::vector<uint32_t> { 1100, 1700 }));
    const MovieState after(doc);
    EXPECT_FALSE(doc.cut_time_span(500, 500, nullptr, nullptr));
    EXPECT_FALSE(doc.cut_time_span(600, 500, nullptr, nullptr));
    EXPECT_EQ(MovieState(doc), after);
}

// A finder that reports the changes of the left and the right half of the
// area as two boxes, so that re-blocking has something to cut.
int halvesFinder(
    const Surface& current, const Surface& previous, const Rect& area, int, std::array<Rect, 2>& out)
{
    const int half = current.width() / 2;
    int n = 0;
    for (const auto& [x0, x1] : { std::pair { 0, half }, std::pair { half, int(current.width()) } }) {
        Rect box;
        for (int y = 0; y < current.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (std::memcmp(current.row(y) + 4 * x, previous.row(y) + 4 * x, 3) != 0)
                    box = box.united(Rect { x, y, x + 1, y + 1 });
        if (!box.isEmpty())
            out[size_t(n++)] = box.translated(area.left, area.top);
    }
    return n;
}

TEST_F(MovieOps, RecompressionKeepsEveryPictureAndCutsLargeBlocks)
{
    const ChangeFinder previous = setChangeFinder(halvesFinder);
    glimpser doc, original;
    buildMovie(doc);
    buildMovie(original);
    kvtest::RecordingProgress progress;
    ASSERT_TRUE(doc.recompress_frames(&progress));
    EXPECT_EQ(progress.range, 12);
    EXPECT_EQ(progress.done, 1);
    EXPECT_EQ(kvtest::frameTimes(doc), kvtest::frameTimes(original));
    size_t before = 0, after = 0;
    for (size_t k = 0; k < doc.frames.size(); ++k) {
        EXPECT_LE(doc.frames[k]->count, rect_item::kMaxBlocks);
        for (int i = 0; i < doc.frames[k]->count; ++i) {
            after
                += size_t(doc.frames[k]->rects[size_t(i)].width() * doc.frames[k]->rects[size_t(i)].height());
            if (k > 0) {
                EXPECT_EQ(doc.frames[k]->data[size_t(i)][0], PACK_ZLIB);
            }
        }
        for (int i = 0; i < original.frames[k]->count; ++i)
            before += size_t(
                original.frames[k]->rects[size_t(i)].width() * original.frames[k]->rects[size_t(i)].height());
    }
    EXPECT_LT(after, before) << "the large blocks with two small changes are cut";
    for (uint32_t t : probeTimes(1000, 2200))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), pictureAt(original, t).get()), 0)
            << t;
    setChangeFinder(previous);
}

TEST_F(MovieOps, RecompressionOfSmallBlocksRepacksThemWhole)
{
    glimpser doc;
    doc.capture_rect = doc.canvas_rect = { 0, 0, 200, 200 };
    SurfacePtr picture = kvtest::solidPicture(200, 200, 0x404040);
    kvtest::addFrame(doc, 0, *picture, { { 0, 0, 200, 200 } });
    for (int k = 1; k < 4; ++k) {
        kv::surface_fill_rect(*picture, 10 * k, 10 * k, 50, 50, 0x102030u * uint32_t(k));
        kvtest::addFrame(doc, 100 * uint32_t(k), *picture, { { 10 * k, 10 * k, 10 * k + 50, 10 * k + 50 } });
    }
    ASSERT_TRUE(doc.recompress_frames(nullptr));
    for (int k = 1; k < 4; ++k) {
        ASSERT_EQ(doc.frames[size_t(k)]->count, 1);
        EXPECT_EQ(doc.frames[size_t(k)]->rects[0], (Rect { 10 * k, 10 * k, 10 * k + 50, 10 * k + 50 }));
        EXPECT_EQ(doc.frames[size_t(k)]->data[0][0], PACK_ZLIB);
    }
}

TEST_F(MovieOps, RecompressionRefusedOrCancelledChangesNothing)
{
    glimpser doc;
    buildMovie(doc);
    const MovieState before(doc);
    kvtest::RecordingProgress cancelling(6);
    EXPECT_FALSE(doc.recompress_frames(&cancelling));
    EXPECT_EQ(MovieState(doc), before);

    // A frame of three blocks.
    SurfacePtr picture = kvtest::solidPicture(96, 64, 0x111111);
    kvtest::addFrame(doc, 5000, *picture, { { 0, 0, 8, 8 }, { 10, 0, 18, 8 }, { 20, 0, 28, 8 } });
    const MovieState three(doc);
    EXPECT_FALSE(doc.recompress_frames(nullptr));
    EXPECT_EQ(MovieState(doc), three);

    glimpser empty;
    EXPECT_FALSE(empty.recompress_frames(nullptr));
    empty.frames.push_back(std::make_unique<rect_item>());
    EXPECT_FALSE(empty.recompress_frames(nullptr));
}

TEST_F(MovieOps, ColourReductionMakesEveryBlockExportReady)
{
    glimpser doc, original;
    buildMovie(doc, { .frames = 4 });
    buildMovie(original, { .frames = 4 });
    kvtest::RecordingProgress progress;
    EXPECT_TRUE(doc.reduce_frame_colors(&progress));
    EXPECT_EQ(progress.range, 4);
    EXPECT_EQ(progress.positions, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(progress.done, 1);
    for (const auto& f : doc.frames)
        for (int i = 0; i < f->count; ++i) {
            const auto& bytes = f->data[size_t(i)];
            // Records below 128 bytes never count as ready; they are still in the SWF form.
            if (bytes.size() >= 128) {
                EXPECT_EQ(record_is_export_ready(bytes, 1), 1);
            }
            const auto header = PackedImageHeader::read(bytes);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->red_mask, 0xFF00u);
            EXPECT_EQ(header->blue_mask, 0xFF000000u);
        }
    for (uint32_t t : probeTimes(1000, 1400))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), pictureAt(original, t).get()), 0)
            << t;
}

TEST_F(MovieOps, JpegBlocksSurviveResizeAndRecompression)
{
    // A movie whose second frame holds a JPEG block, as an export's copy may.
    auto jpegMovie = [](glimpser& doc) {
        buildMovie(doc, { .frames = 4 });
        rect_item& f = *doc.frames[1];
        SurfacePtr block = decode_block(f, 0);
        ASSERT_TRUE(block);
        f.data[0] = jpeg_encode(*block, 90);
        f.kinds[0] = BLOCK_JPEG;
    };
    glimpser doc, original;
    jpegMovie(doc);
    jpegMovie(original);
    ASSERT_TRUE(doc.recompress_frames(nullptr));
    EXPECT_EQ(doc.frames[1]->kinds[0], BLOCK_JPEG) << "kept as it is";
    for (uint32_t t : probeTimes(1000, 1400))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), pictureAt(original, t).get()), 0)
            << t;

    ASSERT_TRUE(doc.resize(48, 32, true, nullptr));
    for (uint32_t t : probeTimes(1100, 1400)) {
        SurfacePtr want = surface_resize_smooth(*pictureAt(original, t), 48, 32);
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), want.get()), 0) << t;
    }
}

// A frame switched off stays off through each whole-movie operation: while
// off, the movie shows what the same operation makes of the movie without
// that frame; switched on, the frame shows what the operation makes of it
// when it was on.
TEST_F(MovieOps, AFrameSwitchedOffStaysOffAndComesBackWhole)
{
    // The operation on doc; the movie that goes on (doc, or the part a split
    // gives), null when it failed.
    using Operation = std::function<glimpser*(glimpser & doc, std::unique_ptr<glimpser> & part)>;
    auto cut = [](uint32_t from, uint32_t to) -> Operation {
        return [=](glimpser& d, auto&) { return d.cut_time_span(from, to, nullptr, nullptr) ? &d : nullptr; };
    };
    auto split = [](uint32_t p, int former) -> Operation {
        return [=](glimpser& d, std::unique_ptr<glimpser>& part) {
            part = d.split(p, former);
            return !part ? nullptr : former ? &d : part.get();
        };
    };
    auto resize = [](bool smooth) -> Operation {
        return [=](glimpser& d, auto&) { return d.resize(48, 32, smooth, nullptr) ? &d : nullptr; };
    };
    struct Case {
        const char* name;
        uint32_t off; // the frame switched off
        Operation run;
        uint32_t offAfter; // its time afterwards
        // Pictures with the frame off are compared outside [skipFrom, skipTo).
        uint32_t skipFrom = 0, skipTo = 0;
    };
    const Case cases[] = {
        { "compress", 1400, [](glimpser& d, auto&) { return d.recompress_frames(nullptr) ? &d : nullptr; },
            1400 },
        { "compress, the large block after it", 1300,
            [](glimpser& d, auto&) { return d.recompress_frames(nullptr) ? &d : nullptr; }, 1300 },
        { "movie size", 1400, resize(false), 1400 },
        { "movie size, smooth", 1700, resize(true), 1700 },
        { "cut before it", 1400, cut(150, 280), 1270 },
        // The frame is the first after the span: the change the span made
        // shows from the cut on, not from the next frame on (at 1300), and
        // the frame keeps its own blocks.
        { "cut just before it", 1400, cut(150, 350), 1200, 1151, 1301 },
        { "split at it, the later part cut off", 1400, split(1400, 0), 1400 },
        { "split at it, the earlier part cut off", 1400, split(1400, 1), 1400 },
    };
    const ChangeFinder previous = setChangeFinder(halvesFinder);
    const std::shared_ptr<void> restore(nullptr, [&](void*) { setChangeFinder(previous); });
    // One case; a failed assertion ends only its case.
    auto check = [&](const Case& c) {
        // The movie with the frame off, with it on, and without it.
        glimpser off, on, without;
        for (glimpser* d : { &off, &on, &without })
            buildMovie(*d);
        auto at = [&](glimpser& d) {
            return std::find_if(
                d.frames.begin(), d.frames.end(), [&](const auto& f) { return f->time == c.off; });
        };
        ASSERT_NE(at(off), off.frames.end());
        ASSERT_TRUE((*at(off))->switchOff());
        without.frames.erase(at(without));
        std::unique_ptr<glimpser> offPart, onPart, withoutPart;
        glimpser* offDone = c.run(off, offPart);
        glimpser* onDone = c.run(on, onPart);
        glimpser* withoutDone = c.run(without, withoutPart);
        ASSERT_TRUE(offDone);
        ASSERT_TRUE(onDone);
        ASSERT_TRUE(withoutDone);

        auto frame = std::find_if(
            offDone->frames.begin(), offDone->frames.end(), [](const auto& f) { return f->isOff(); });
        ASSERT_NE(frame, offDone->frames.end()) << "the frame is still there, off";
        EXPECT_EQ((*frame)->time, c.offAfter);
        EXPECT_GT((*frame)->storedBlockCount(), 0);
        for (uint32_t t : probeTimes(offDone->start_time, offDone->end_time)) {
            if (t >= c.skipFrom && t < c.skipTo)
                continue;
            EXPECT_EQ(
                kvtest::maxChannelDifference(pictureAt(*offDone, t).get(), pictureAt(*withoutDone, t).get()),
                0)
                << "off, at " << t;
        }
        ASSERT_TRUE((*frame)->switchOn());
        const uint32_t shown = c.offAfter + 50;
        EXPECT_EQ(
            kvtest::maxChannelDifference(pictureAt(*offDone, shown).get(), pictureAt(*onDone, shown).get()),
            0)
            << "switched on again";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// The first frame switched off: the movie is still compressed, the frame
// keeps its blocks, and once it is on again every picture is the one the
// movie showed before.
TEST_F(MovieOps, RecompressionWorksWithTheFirstFrameSwitchedOff)
{
    const ChangeFinder previous = setChangeFinder(halvesFinder);
    const std::shared_ptr<void> restore(nullptr, [&](void*) { setChangeFinder(previous); });
    glimpser doc, original;
    buildMovie(doc);
    buildMovie(original);
    ASSERT_TRUE(doc.frames.front()->switchOff());
    const std::vector<uint8_t> firstBlock = doc.frames.front()->data[0];

    ASSERT_TRUE(doc.recompress_frames(nullptr));
    EXPECT_TRUE(doc.frames.front()->isOff());
    EXPECT_EQ(doc.frames.front()->data[0], firstBlock);
    for (size_t k = 1; k < doc.frames.size(); ++k)
        for (int i = 0; i < doc.frames[k]->count; ++i)
            EXPECT_EQ(doc.frames[k]->data[size_t(i)][0], PACK_ZLIB) << k << " " << i;
    ASSERT_TRUE(doc.frames.front()->switchOn());
    for (uint32_t t : probeTimes(1000, 2200))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(doc, t).get(), pictureAt(original, t).get()), 0)
            << t;
}

TEST_F(MovieOps, WithoutAnInstalledFinderTheChangeIsItsBoundingBox)
{
    SurfacePtr a = kvtest::solidPicture(40, 30, 0x000000);
    SurfacePtr b = kvtest::solidPicture(40, 30, 0x000000);
    std::array<Rect, 2> out {};
    EXPECT_EQ(find_changes(*b, *a, { 100, 100, 140, 130 }, 16, out), 0);
    kv::surface_fill_rect(*b, 1, 5, 2, 2, 0xFFFFFF);
    kv::surface_fill_rect(*b, 30, 20, 2, 2, 0xFFFFFF);
    ASSERT_EQ(find_changes(*b, *a, { 100, 100, 140, 130 }, 16, out), 1);
    EXPECT_EQ(out[0], (Rect { 100, 103, 134, 124 })) << "grown by 2, clipped to the area";
}

} // namespace
} // namespace kv
