/*
 * Exports movies in which the mouse pointer is the only thing shown and checks, frame by frame,
 * where it stands. A test sets up the shared project and hands its samples to exportTrack, which
 * writes the movie, reads it back and returns what each frame displays. pointerX then turns those
 * frames back into the x the samples gave. The project keeps its samples and settings between
 * exports, so a test that exports more than once has to clear or reset them.
 */
#include "export/pointer_track.h"

#include "export/export_swf_bitmaps.h"
#include "export_test_project.h"
#include "movie_view.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "synthetic_export_test.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace kv {
namespace {

// The time is in milliseconds. There is no y, since exportTrack gives every sample the row kY.
struct Sample {
    uint32_t time;
    int16_t x;
    uint8_t kind = SAMPLE_MOVE;
    uint8_t cursor = 0;
};

constexpr int16_t kY = 90;
// Cannot be mistaken for a position, as the visible samples in these tests have an x of 100 or
// more.
constexpr int kNone = -1;

class PointerTrackTest : public kvtest::SyntheticExportTest {
protected:
    PointerTrackTest()
        : SyntheticExportTest(200, 150, { 0x336699 })
    {
        // A bar would add frames and items of its own, while pointerX allows one item per frame.
        project.doc->control_bar_style = 0;
        project.doc->track.init();
        // A second shape: the arrow again, with another hotspot.
        project.doc->track.cursors[1] = cursor_item::arrow();
        project.doc->track.cursors[1].hotspot_x = 7;
        project.doc->track.cursors[1].hotspot_y = 3;
        project.doc->track.cursor_count = 2;
    }

    // The movie's frames for the samples; display-list problems fail the test.
    std::vector<kvtest::ShownFrame> exportTrack(const std::vector<Sample>& samples)
    {
        for (const Sample& s : samples) {
            mouse_item m;
            m.time = s.time;
            m.x = s.x;
            m.y = kY;
            m.kind = s.kind;
            m.cursor = s.cursor;
            project.doc->track.samples.push_back(m);
        }
        const ExportResult r = ExportSwfBitmaps(dir / "pointer.swf", *project.doc, nullptr);
        EXPECT_TRUE(r.ok()) << r.error;
        const kvtest::SwfFile file = kvtest::readSwfFile((dir / "pointer.swf").string());
        EXPECT_TRUE(file.ok());
        std::vector<std::string> problems;
        auto frames = kvtest::shownFrames(file, &problems);
        // front() runs only when the check fails, and then the list has an element.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return frames;
    }

    // Per frame the pointer's left edge relative to the pointer position of
    // shape 0 (the x the samples give), or kNone; the frames must show at
    // most one pointer, at the row the samples give.
    std::vector<int> pointerX(const std::vector<kvtest::ShownFrame>& frames, Point tip)
    {
        std::vector<int> out;
        for (const auto& frame : frames) {
            EXPECT_LE(frame.size(), 1u);
            if (frame.empty()) {
                out.push_back(kNone);
                continue;
            }
            const kvtest::ShownItem& item = frame.begin()->second;
            EXPECT_DOUBLE_EQ(item.y, kY - tip.y - project.doc->canvas_rect.top);
            // Undoes the export's placement: with a tip x of 7, a sample at 110 puts the picture
            // at 110 - 7 - left, and adding 7 and left gives 110 again.
            out.push_back(int(item.x + tip.x + project.doc->canvas_rect.left));
        }
        return out;
    }

    Point arrowTip() const
    {
        return { project.doc->track.cursors[0].hotspot_x, project.doc->track.cursors[0].hotspot_y };
    }
};

// After its last sample the pointer goes in the next frame of the movie; a
// movie that ends with the pointer's last frame gets no frame more.
TEST_F(PointerTrackTest, ThePointerIsPlacedAtItsSamplesFramesAndGoesAfterTheLast)
{
    struct Case {
        const char* name;
        bool smooth;
        double playSpeed;
        std::vector<Sample> samples;
        std::vector<int> want; // x per frame
    };
    // A movie frame lasts 100 ms here, so a sample at 400 falls in frame 4. Smoothing from 100 in
    // frame 1 to 400 in frame 4 adds 100 a frame: 200, 300, 400. In the skipped case, 250 ms is
    // frame 2, which lies before frame 9, already reached by the sample at 900. Half speed moves
    // the sample at 100 ms to 200 ms, thus to frame 2.
    const std::vector<Case> cases = {
        { "one move per sample", false, 1.0, { { 0, 110 }, { 100, 120 }, { 400, 130 } },
            { 110, 120, 120, 120, 130 } },
        { "smoothing fills the frames between samples", true, 1.0, { { 0, 100 }, { 100, 100 }, { 400, 400 } },
            { 100, 100, 200, 300, 400 } },
        { "samples of one frame: the later one shows", true, 1.0, { { 0, 100 }, { 0, 150 }, { 200, 250 } },
            { 150, 200, 250 } },
        { "a sample before the last frame is skipped", false, 1.0, { { 0, 110 }, { 900, 150 }, { 250, 200 } },
            { 110, 110, 110, 110, 110, 110, 110, 110, 110, 150 } },
        { "a hidden pointer goes and comes back", false, 1.0,
            { { 0, 110 }, { 200, 0, SAMPLE_HIDDEN }, { 400, 130 } }, { 110, 110, kNone, kNone, 130 } },
        { "half speed doubles the frames", false, 0.5, { { 0, 110 }, { 100, 120 } }, { 110, 110, 120 } },
        { "smoothing does not move toward a hidden pointer", true, 1.0,
            { { 0, 100 }, { 300, 0, SAMPLE_HIDDEN }, { 400, 200 } }, { 100, 100, 100, kNone, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.doc->track.samples.clear();
        project.doc->smooth_mouse_track = c.smooth;
        project.doc->play_speed = c.playSpeed;
        EXPECT_EQ(pointerX(exportTrack(c.samples), arrowTip()), c.want);
    }

    // A recording that goes on after the pointer's last sample.
    project.doc->track.samples.clear();
    project.doc->smooth_mouse_track = false;
    project.doc->play_speed = 1.0;
    // The frame at 500 ms makes the movie six frames long, while the last sample falls in frame 1,
    // so the pointer is gone from frame 2 on. These frames are added only now because they would
    // have lengthened the movies above.
    project.addFrame({ 0, {} });
    project.addFrame({ 500, {} });
    EXPECT_EQ(pointerX(exportTrack({ { 0, 110 }, { 100, 120 } }), arrowTip()),
        (std::vector<int> { 110, 120, kNone, kNone, kNone, kNone }));
}

TEST_F(PointerTrackTest, AHiddenTrackAddsNothing)
{
    project.doc->track.visible = 0;
    for (const auto& frame : exportTrack({ { 0, 110 }, { 100, 120 } }))
        EXPECT_TRUE(frame.empty());
}

TEST_F(PointerTrackTest, EachShapeHasItsPictureAndHotspot)
{
    project.doc->smooth_mouse_track = 0;
    const auto frames = exportTrack(
        { { 0, 110, SAMPLE_MOVE, 0 }, { 100, 120, SAMPLE_MOVE, 1 }, { 200, 130, SAMPLE_MOVE, 0 } });
    ASSERT_EQ(frames.size(), 3u); // the pointer stays on the movie's last frame
    std::set<uint16_t> depths;
    const Point tips[] = { arrowTip(), { 7, 3 }, arrowTip() };
    const int xs[] = { 110, 120, 130 };
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(frames[size_t(f)].size(), 1u) << f;
        const auto& [depth, item] = *frames[size_t(f)].begin();
        depths.insert(depth);
        EXPECT_DOUBLE_EQ(item.x, xs[f] - tips[f].x - project.doc->canvas_rect.left) << f;
        EXPECT_DOUBLE_EQ(item.y, kY - tips[f].y - project.doc->canvas_rect.top) << f;
    }
    // Three frames at two depths: one depth is used twice, as the third frame goes back to shape
    // 0.
    EXPECT_EQ(depths.size(), 2u);
}

TEST_F(PointerTrackTest, APointerStyleStandsForEveryShapeWithItsTipAt17And6)
{
    project.doc->smooth_mouse_track = 0;
    project.doc->cursor_style = 1;
    const auto frames = exportTrack({ { 0, 110, SAMPLE_MOVE, 0 }, { 100, 140, SAMPLE_MOVE, 1 } });
    EXPECT_EQ(pointerX(frames, kCursorStyleTip), (std::vector<int> { 110, 140 }));
    EXPECT_EQ(frames[0].begin()->first, frames[1].begin()->first);
    // The export sets the style to 0 when it finds no picture for it, so an unchanged 1 tells that
    // there was one.
    EXPECT_EQ(project.doc->cursor_style, 1) << "the style picture was not found";
}

TEST_F(PointerTrackTest, AMissingStylePictureFallsBackToTheRecordedShapes)
{
    project.doc->smooth_mouse_track = 0;
    project.doc->cursor_style = 250;
    EXPECT_EQ(
        pointerX(exportTrack({ { 0, 110 }, { 100, 140 } }), arrowTip()), (std::vector<int> { 110, 140 }));
    // The fallback is written into the project itself, not just into the movie.
    EXPECT_EQ(project.doc->cursor_style, 0);
}

} // namespace
} // namespace kv
