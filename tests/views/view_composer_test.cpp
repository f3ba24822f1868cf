/*
 * Checks composed views pixel by pixel: small recordings are built in memory, composed into an
 * image, and single pixels are compared with a reference painting or with colours worked out by
 * hand. One-off pictures go through ComposeViewImage; where the scene, clip, layers or buffer
 * matter, a ViewCore is attached to the document and handed to a ViewComposer, which must be
 * resized before its back buffer is composed and read. The movie's top left corner lies at (16,
 * 16) in the view, so expected positions are 16 plus the movie position times the zoom. The
 * pointer interpolation is checked on plain samples, without a view.
 */
#include "views/view_composer.h"

#include "core/render/art2d.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "support/widget_test_app.h"
#include "view_test_recording.h"
#include "views/background_layout.h"
#include "views/control_bar_picture.h"
#include "views/view_core.h"

#include <gtest/gtest.h>

namespace {

using kv::Rect;
using kv::Size;

// Scales each channel with integer division, which drops the fraction. The shadow checks compare
// for exact equality, so the composer has to round the same way.
QRgb workShade(int percent)
{
    const QRgb c = kv::kWorkAreaColour;
    return qRgb(qRed(c) * percent / 100, qGreen(c) * percent / 100, qBlue(c) * percent / 100);
}

// A recording of one full frame over the capture area.
std::unique_ptr<kv::glimpser> oneFrame(Rect capture, Rect movie)
{
    // The first synthetic frame fills the capture area, so one frame leaves no unpainted pixels
    // there. The control bar and pointer samples are removed because either would add pixels to
    // the picture; a test that wants them puts them back.
    kvtest::SyntheticOptions o;
    o.capture = capture;
    o.frames = 1;
    auto doc = kvtest::syntheticRecording(o);
    doc->canvas_rect = movie;
    doc->control_bar_style = 0;
    doc->track.samples.clear();
    return doc;
}

// Forces the alpha byte to 255, as qRgb does, so that a buffer whose alpha byte is unset or
// different still compares by colour alone.
QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

TEST(ViewComposer, WorkAreaShadowAndScreenImage)
{
    kvtest::widgetTestApp();
    auto doc = oneFrame({ 0, 0, 200, 100 }, { 0, 0, 200, 100 });
    const QImage view = kv::ComposeViewImage(*doc, 0, 100, { 400, 300 });
    ASSERT_FALSE(view.isNull());
    // The reference is painted block by block without the composer, so the two pictures come from
    // separate code.
    const QImage screen = kvtest::referencePicture(*doc, doc->start_time);
    EXPECT_EQ(at(view, 5, 5), kv::kWorkAreaColour);
    EXPECT_EQ(at(view, 16, 16), screen.pixel(0, 0));
    // The last pixel of a 200 × 100 movie is at 16 + 199 and 16 + 99; the shadow starts one pixel
    // further, at 216 and 116.
    EXPECT_EQ(at(view, 215, 115), screen.pixel(199, 99));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(view, 216 + i, 40), workShade(kv::ShadowPercent(i))) << "vertical line " << i;
        EXPECT_EQ(at(view, 40, 116 + i), workShade(kv::ShadowPercent(i))) << "horizontal line " << i;
    }
    EXPECT_EQ(kv::ShadowPercent(4), 94);
    // Column 218 belongs to the shadow strip on the right, but row 17 is just one row below the
    // movie's top, where the strip has not begun.
    EXPECT_EQ(at(view, 218, 17), kv::kWorkAreaColour); // the corner square
    EXPECT_EQ(at(view, 230, 50), kv::kWorkAreaColour);
    EXPECT_EQ(at(view, 50, 130), kv::kWorkAreaColour);
}

TEST(ViewComposer, BlockOutlinesAndBufferRemakes)
{
    kvtest::widgetTestApp();
    kvtest::SyntheticOptions o;
    o.frames = 4;
    auto doc = kvtest::syntheticRecording(o);
    doc->track.samples.clear();
    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    // Frames come 100 ms apart from 0, so 300 ms puts frames[3] in force, the one whose block is
    // looked up below.
    core.Seek(300);
    core.showBlocks = true;
    kv::ViewComposer composer;
    EXPECT_TRUE(composer.Resize({ 400, 300 }));
    EXPECT_FALSE(composer.Resize({ 400, 300 })); // the same size keeps the buffer
    // The buffer is 24 pixels larger than the view in both directions, so its size must not be
    // taken for the view's size.
    EXPECT_EQ(composer.back().size(), QSize(424, 324));
    composer.Compose(core, {}, Rect::fromSize(0, 0, 400, 300), kv::COMPOSE_ALL);
    // Synthetic blocks can reach past the capture area, so the block is cut to the visible part.
    // The outline is then probed halfway down its left edge, away from the corners.
    const Rect block = doc->frames[3]->rects[0].intersected(doc->capture_rect);
    EXPECT_EQ(at(composer.back(), 16 + block.left, 16 + (block.top + block.bottom) / 2), qRgb(255, 0, 255));
}

TEST(ViewComposer, BackgroundColourAroundTheRecordedAreaInSceneZeroOnly)
{
    kvtest::widgetTestApp();
    auto doc = oneFrame({ 50, 40, 150, 100 }, { 0, 0, 200, 150 });
    doc->background_colour = kv::Colour::fromRgb(10, 200, 30);
    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    kv::ViewComposer composer;
    composer.Resize({ 300, 250 });
    composer.Compose(core, {}, Rect::fromSize(0, 0, 300, 250), kv::COMPOSE_ALL);
    // View pixel (20, 20) is movie pixel (4, 4), inside the movie but left of and above the
    // recorded area, which starts at (50, 40).
    EXPECT_EQ(at(composer.back(), 20, 20), qRgb(10, 200, 30));
    EXPECT_EQ(at(composer.back(), 16 + 50, 16 + 40), core.screen().image().pixel(0, 0));
    EXPECT_EQ(at(composer.back(), 16 + 199, 16 + 149), qRgb(10, 200, 30));
}

TEST(ViewComposer, ControlBarSlices)
{
    kvtest::widgetTestApp();
    const QImage& bar = kv::ControlBarPicture(1);
    ASSERT_EQ(bar.height(), 29);
    struct Case {
        int movieWidth;
        bool rightPart;
    };
    // At 120 the movie is narrower than the bar's 150 pixel left part, so the last column compared
    // is 119. At 400 the left part is compared up to column 149 and there is room for the other
    // parts.
    for (const Case c : { Case { 120, false }, Case { 400, true } }) {
        auto doc = oneFrame({ 0, 0, c.movieWidth, 60 }, { 0, 0, c.movieWidth, 60 });
        doc->control_bar_style = 1;
        const QImage view = kv::ComposeViewImage(*doc, 0, 100, { 500, 200 });
        // The bar lies directly under the 60 pixel high movie, so view row y0 + 10 shows row 10 of
        // the bar picture.
        const int y0 = 16 + 60;
        // The left part from the picture's left edge, never more than the movie's width.
        for (int x : { 0, 60, std::min(c.movieWidth, 150) - 1 })
            EXPECT_EQ(at(view, 16 + x, y0 + 10), at(bar, x, 10)) << c.movieWidth << " x " << x;
        // Past the movie: shadow, then the work area.
        EXPECT_EQ(at(view, 16 + c.movieWidth, y0 + 10), workShade(30)) << c.movieWidth;
        // The shadow is five pixels wide, offsets 0 to 4, so offset 6 is clear of it.
        EXPECT_EQ(at(view, 16 + c.movieWidth + 6, y0 + 10), kv::kWorkAreaColour) << c.movieWidth;
        if (c.rightPart) {
            // The right part ends at the movie's right edge; the middle slice repeats.
            EXPECT_EQ(at(view, 16 + c.movieWidth - 1, y0 + 10), at(bar, bar.width() - 1, 10));
            // Movie column 200 is 50 columns past the left part, yet it shows bar column 155, five
            // columns into the middle slice.
            EXPECT_EQ(at(view, 16 + 200, y0 + 14), at(bar, 150 + 5, 14));
        }
    }
}

TEST(ViewComposer, LoadingSceneShowsTheLoadingScreenNotTheRecording)
{
    kvtest::widgetTestApp();
    auto doc = oneFrame({ 0, 0, 100, 80 }, { 0, 0, 100, 80 });
    doc->loading_screen_on = 1;
    doc->loading_screen.fill_colour = kv::Colour::fromRgb(255, 0, 0).toPopupValue(255);
    doc->loading_screen.border_colour = kv::Colour::fromRgb(0, 0, 255).toPopupValue(255);
    doc->loading_screen.style = 3; // border width
    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    core.scene = kv::kSceneLoading;
    kv::ViewComposer composer;
    composer.Resize({ 200, 200 });
    composer.Compose(core, {}, Rect::fromSize(0, 0, 200, 200), kv::COMPOSE_ALL);
    EXPECT_EQ(at(composer.back(), 16, 16), qRgb(0, 0, 255));
    EXPECT_EQ(at(composer.back(), 18, 18), qRgb(0, 0, 255));
    // A border of 3 covers view pixels 16 to 18 on the diagonal, so 19 is the first pixel of the
    // fill.
    EXPECT_EQ(at(composer.back(), 19, 19), qRgb(255, 0, 0));
    // This is the middle of the 100 × 80 movie, where the recorded frame would show if it were
    // painted.
    EXPECT_EQ(at(composer.back(), 66, 56), qRgb(255, 0, 0));
}

TEST(ViewComposer, ZoomedPictureIsTheNearestPixelScalingOfTheFullSizeOne)
{
    kvtest::widgetTestApp();
    kvtest::SyntheticOptions o;
    // The capture starts away from (0, 0), so mixing up document and picture coordinates would
    // shift the result.
    o.capture = { 30, 20, 190, 140 };
    o.frames = 20;
    auto doc = kvtest::syntheticRecording(o);
    doc->track.samples.clear();
    const QImage full = kv::ComposeViewImage(*doc, 1500, 100, { 300, 200 });
    for (int zoom : { 200, 300 }) {
        const QImage zoomed = kv::ComposeViewImage(*doc, 1500, zoom, { 700, 600 });
        // Both the first and the last view pixel of an enlarged pixel are compared. At 300 %,
        // column 5 covers view columns 31 to 33, and 31 and 33 must both equal column 21 of the
        // full size picture.
        for (int y = 0; y < 120; y += 7)
            for (int x = 0; x < 160; x += 5)
                for (int d : { 0, zoom / 100 - 1 })
                    ASSERT_EQ(at(zoomed, 16 + x * zoom / 100 + d, 16 + y * zoom / 100 + d),
                        at(full, 16 + x, 16 + y))
                        << zoom << " at " << x << ", " << y;
    }
    // A partial clip gives the same pixels as the whole picture.
    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    core.SetZoom(300);
    core.Seek(1500);
    kv::ViewComposer composer;
    composer.Resize({ 700, 600 });
    // The left edge cuts through an enlarged pixel: 101 - 16 = 85, which is one view pixel into
    // source column 28 at 300 %. Scaling that started from the clip's edge would shift the
    // picture.
    composer.Compose(core, {}, Rect { 101, 77, 233, 190 }, kv::COMPOSE_ALL);
    const QImage whole = kv::ComposeViewImage(*doc, 1500, 300, { 700, 600 });
    // The comparison stays inside the clip, 132 × 113 pixels, since the rest of this buffer was
    // not composed.
    EXPECT_EQ(composer.back().copy(101, 77, 132, 113), whole.copy(101, 77, 132, 113));
}

// The pointer is drawn with its mask as recorded: an invert-only pointer
// inverts what is under it, another one is ANDed and XORed.
TEST(ViewComposer, RecordedPointerShapes)
{
    kvtest::widgetTestApp();
    for (int ibeam : { 1, 0 }) {
        auto doc = oneFrame({ 0, 0, 60, 60 }, { 0, 0, 60, 60 });
        auto stacked = kv::Dib::create(4, 8, 1); // AND mask above, XOR below
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // An AND bit of 1 keeps the screen and 0 clears it. The XOR bits are all 1, so the
                // first case inverts what is below and the second gives white.
                stacked->setPixel(x, y, ibeam ? 0xFFFFFF : 0); // opaque for a shape
                stacked->setPixel(x, y + 4, 0xFFFFFF);
            }
        kv::cursor_item& item = doc->track.cursors[0];
        item = {};
        item.ibeam = ibeam;
        // The hotspot is taken off the sample's position: (21, 31) less (1, 1) puts the shape's
        // corner at movie (20, 30), view (36, 46).
        item.hotspot_x = 1;
        item.hotspot_y = 1;
        item.bitmap = std::shared_ptr<const kv::Dib>(std::move(stacked));
        doc->track.cursor_count = 1;
        kv::mouse_item sample;
        sample.time = doc->start_time;
        sample.x = 21;
        sample.y = 31;
        doc->track.samples.push_back(sample);
        doc->track.visible = 1;

        const QImage without = kv::ComposeViewImage(*doc, 0, 100, { 120, 120 }, {}, false);
        const QImage with = kv::ComposeViewImage(*doc, 0, 100, { 120, 120 }, {}, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int cx = 16 + 20 + x;
                const int cy = 16 + 30 + y;
                const QRgb under = at(without, cx, cy);
                const QRgb expected = ibeam ? (0xFF000000u | (~under & 0xFFFFFF)) : 0xFFFFFFFFu;
                EXPECT_EQ(at(with, cx, cy), expected) << "ibeam " << ibeam << " at " << x << ", " << y;
            }
        // The shape is four pixels wide, so the column right after it must be untouched.
        EXPECT_EQ(at(with, 16 + 24, 16 + 30), at(without, 16 + 24, 16 + 30));
    }
}

// Playback at 100 % moves the pointer by putting back what it covered and
// drawing it at its new place, without a new composition.
TEST(ViewComposer, DirectPointerMovesRestoreWhatItCovered)
{
    kvtest::widgetTestApp();
    for (int side : { 0, 140 }) { // the recorded arrow; a replacement larger than 128 pixels
        kvtest::SyntheticOptions o;
        o.capture = { 0, 0, 400, 300 };
        o.frames = 1;
        auto doc = kvtest::syntheticRecording(o);
        doc->track.visible = 1;
        if (side > 0) {
            auto picture = kv::Dib::create(side, side, 32);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    picture->setPixel(x, y, 0xFF00FFFFu); // opaque cyan
            doc->track.cursors[0].replacement = std::shared_ptr<const kv::Dib>(std::move(picture));
        }
        kv::ViewCore core;
        ASSERT_TRUE(core.Attach(doc.get()));
        kv::ViewComposer composer;
        composer.Resize({ 500, 400 });
        // The pointer's layer is left out, so the buffer starts without a pointer and its copy can
        // serve as the picture to be restored.
        composer.Compose(
            core, {}, Rect::fromSize(0, 0, 500, 400), kv::COMPOSE_BACKGROUND | kv::COMPOSE_SCREEN);
        const QImage clean = composer.back().copy();
        const kv::mouse_item& sample = *core.sample(0);
        auto first = composer.DrawCursor(core, {}, sample, 30, 30, true);
        ASSERT_FALSE(first.empty());
        EXPECT_NE(composer.back(), clean) << side; // the pointer is drawn
        // The move is 200 pixels to the right, more than the 140 pixel replacement's width, so the
        // new pointer does not cover the place that must be restored.
        auto second = composer.DrawCursor(core, {}, sample, 230, 160, true);
        ASSERT_EQ(second.size(), 2u); // the old place and the new one
        EXPECT_EQ(second[0], first[0]);
        const QRect old(first[0].left, first[0].top, first[0].width(), first[0].height());
        // The reported rectangle may reach past the view, so the comparison is limited to the
        // view's area.
        const QRect cleared = old.intersected(QRect(0, 0, 500, 400));
        EXPECT_EQ(composer.back().copy(cleared), clean.copy(cleared)) << side;
        EXPECT_NE(composer.back(), clean) << side;
    }
}

TEST(CursorPainter, PlaybackPlacesThePointerBetweenTwoSamples)
{
    kv::mouse_item a, b;
    a.time = 10100, a.x = 100, a.y = 50;
    b.time = 10300, b.x = 201, b.y = 10;
    struct Case {
        uint32_t t; // ms from the movie start at 10000
        kv::PointerPlace expected;
    };
    // At 150 ms, 50 of the 200 ms have passed: x = 100 + 101 / 4 = 125.25, giving 125, and y = 50
    // - 10 = 40. At 299 ms y is 10.2, giving 10; truncating the distance of -39.8 before adding it
    // would give 11. Both sample times count as direct.
    const Case cases[] = {
        { 50, { 100, 50, false } }, // before a: at a, with the next composition
        { 100, { 100, 50, true } }, { 150, { 125, 40, true } }, // a quarter of the way
        { 299, { 200, 10, true } }, // truncated
        { 300, { 201, 10, true } }, { 350, { 201, 10, false } }, // after b
    };
    for (const Case& c : cases) {
        const kv::PointerPlace p = kv::InterpolatedPointer(a, b, c.t, 10000);
        EXPECT_EQ(p.x, c.expected.x) << c.t;
        EXPECT_EQ(p.y, c.expected.y) << c.t;
        EXPECT_EQ(p.direct, c.expected.direct) << c.t;
    }
    b.time = a.time; // two samples at one time: no division by zero
    EXPECT_EQ(kv::InterpolatedPointer(a, b, 100, 10000).x, 201);
}

// An object that fills its rectangle through the current renderer.
class FilledBox : public kv::Shap {
public:
    FilledBox(int32_t start, int32_t end)
        : Shap(start, end)
    {
    }
    // Needs a current renderer, which the composer sets up around the drawing. ViewRect turns the
    // object's document coordinates into view pixels for the given origin and zoom.
    void Draw(kv::Canvas&, int ox, int oy, int zoom, int, int32_t timeMs) override
    {
        drawnAt = timeMs;
        kv::CArt2D* art = kv::CArt2D::Current();
        ASSERT_NE(art, nullptr);
        const kv::Rect r = ViewRect(ox, oy, zoom);
        const kv::Point corners[]
            = { { r.left, r.top }, { r.right, r.top }, { r.right, r.bottom }, { r.left, r.bottom } };
        kv::VecPath path = art->PolylinePath(corners);
        kv::RenderedPath area = art->MakeRendered(path);
        art->FillRendered(area, fillColor);
    }
    // Stays -1 until the first drawing, so a box that was skipped can be told from one drawn at a
    // real time.
    int32_t drawnAt = -1; // the time of the last drawing
};

TEST(ViewComposer, ObjectsDrawThroughTheViewsRendererInTheirTimeSpan)
{
    kvtest::widgetTestApp();
    // The factory is shared by the whole program. The document has to be made while the project
    // objects are installed, and the previous factory is put back right after it.
    const auto previous = kv::setDocumentObjectsFactory({});
    kv::installProjectObjects();
    auto doc = oneFrame({ 100, 100, 300, 250 }, { 100, 100, 300, 250 });
    kv::setDocumentObjectsFactory(previous);
    ASSERT_NE(kv::projectObjectsOf(*doc), nullptr);
    auto box = std::make_unique<FilledBox>(doc->start_time + 1000, doc->start_time + 2000);
    box->x1 = 120, box->y1 = 110, box->x2 = 160, box->y2 = 150;
    box->fillColor = kv::Colour::fromRgb(0, 255, 0).toPopupValue(255);
    // Moving the unique_ptr hands over ownership but not the object's address, so this reference
    // holds while the document keeps the box.
    const FilledBox& drawn = *box;
    kv::projectObjectsOf(*doc)->Shapes().objects.push_front(std::move(box));

    // 500 ms is before the box's span of 1000 to 2000 ms, so the pixel that is green later must
    // not be green here.
    const QImage before = kv::ComposeViewImage(*doc, 500, 100, { 300, 250 });
    const QImage during = kv::ComposeViewImage(*doc, 1500, 200, { 600, 450 });
    EXPECT_NE(at(before, 16 + 30, 16 + 30), qRgb(0, 255, 0));
    EXPECT_EQ(at(during, 16 + 60, 16 + 60), qRgb(0, 255, 0)); // (130, 130) at 200 %
    // Column 150 is within the box, but its bottom is 150 and that row is no longer part of it.
    EXPECT_NE(at(during, 16 + 100, 16 + 100), qRgb(0, 255, 0)); // (150, 150) is outside
    // Objects get the time on the clock their own times are on (a picture
    // picks its animation frame by it).
    EXPECT_EQ(drawn.drawnAt, int32_t(doc->start_time + 1500));
    EXPECT_EQ(kv::CArt2D::Current(), nullptr); // the previous renderer is back

    // The frame as a picture of its own, for the clipboard.
    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    core.Seek(1500);
    auto picture = kv::Dib::create(200, 150, 24);
    kv::ViewComposer composer;
    // This draws into the given picture, not the back buffer, so no Resize is needed. The picture
    // has the capture's size and no 16 pixel margin: document (130, 120) less (100, 100) is (30,
    // 20).
    ASSERT_TRUE(composer.DrawObjectsOnScreenImage(core, *picture));
    EXPECT_EQ(picture->pixel(30, 20), 0x00FF00u); // (130, 120) of the recording
    // Document column 170 is right of the box, which ends at 160, so the picture keeps its black
    // there.
    EXPECT_EQ(picture->pixel(70, 20), 0u);
}

} // namespace
