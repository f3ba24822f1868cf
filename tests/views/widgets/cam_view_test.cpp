/*
 * Checks the editing view from the outside. What it paints is grabbed and compared with the
 * program's own composition for the same document, time, zoom and scroll position; what it does is
 * read back from its getters and from the position strip. The fixture provides a 3 s recording and
 * an empty view, and the tests attach the document themselves, because some look at a view without
 * one. Activation matters throughout: an active view moves together with the strip, while one that
 * is not current moves alone.
 */
#include "views/widgets/cam_view.h"

#include "../view_test_recording.h"
#include "support/widget_test_app.h"
#include "views/play_position.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>

namespace {

using kv::CCamView;

// Equal pictures, or where the first difference lies.
::testing::AssertionResult samePicture(const QImage& a, const QImage& b)
{
    // The sizes must agree before any pixel is read, because the loops run over the first
    // picture's bounds and would leave a smaller second one.
    if (a.size() != b.size())
        return ::testing::AssertionFailure()
            << "sizes " << a.width() << "x" << a.height() << " and " << b.width() << "x" << b.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << ", " << y << ": "
                                                     << std::hex << a.pixel(x, y) << " and " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}

struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        kvtest::SyntheticOptions o;
        o.capture = { 40, 30, 360, 270 };
        o.frames = 30;
        doc = kvtest::syntheticRecording(o);
        doc->track.visible = 1;
        view.resize(500, 400);
        view.show();
        // The strip is a member registered process-wide, so the destructor has to take it out
        // again before it dies.
        kv::SetCurrentTimelineStrip(&strip);
    }
    ~ViewFixture() override
    {
        kv::SetCurrentTimelineStrip(nullptr);
        kv::SetCurrentEditingView(nullptr);
    }
    QImage grabbed()
    {
        QCoreApplication::processEvents();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The picture the view ought to show. Events are processed before the size and scroll position
    // are read, as a zoom change may still have layout work waiting.
    QImage composed()
    {
        QCoreApplication::processEvents();
        const QSize s = view.viewport()->size();
        return kv::ComposeViewImage(
            *doc, view.GetPosition(), view.GetZoom(), { s.width(), s.height() }, view.GetScrollPosition())
            .convertToFormat(QImage::Format_RGB32);
    }

    QApplication& app = kvtest::widgetTestApp(); // before the widget
    std::unique_ptr<kv::glimpser> doc;
    kv::PlayPosition strip;
    // Declared last, so the view is built after the application object and destroyed before the
    // document and strip it uses.
    CCamView view;
};

TEST_F(ViewFixture, PaintsTheProjectsOwnCompositionAtEachZoom)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.SetActive(true);
    view.Seek(1700);
    // The three zooms cover the plain copy, a picture larger than the viewport (640 x 480 against
    // 500 x 400) and one much smaller (80 x 60).
    for (int zoom : { 100, 200, 25 }) {
        view.SetZoom(zoom);
        EXPECT_TRUE(samePicture(grabbed(), composed())) << zoom;
    }
    view.SetZoom(200);
    view.horizontalScrollBar()->setValue(37);
    view.verticalScrollBar()->setValue(11);
    EXPECT_EQ(view.GetScrollPosition(), (kv::Point { 37, 11 }));
    EXPECT_TRUE(samePicture(grabbed(), composed()));
}

TEST_F(ViewFixture, WithoutAShowableDocumentOnlyTheWorkArea)
{
    const QImage empty = grabbed();
    EXPECT_EQ(empty.pixel(10, 10), kv::kWorkAreaColour);
    EXPECT_EQ(empty.pixel(200, 150), kv::kWorkAreaColour);
    // One pixel wider than the 9000 allowed. The document is refused, and the view stays not ready
    // and goes on showing the bare work area.
    doc->capture_rect = { 0, 0, 9001, 10 };
    EXPECT_FALSE(view.SetDocument(doc.get()));
    EXPECT_FALSE(view.IsReady());
    EXPECT_EQ(grabbed().pixel(200, 150), kv::kWorkAreaColour);
}

TEST_F(ViewFixture, ZoomOutsideItsRangeIsIgnored)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    // Starting from 200 shows that a refused zoom keeps the last valid one and is not clamped to
    // the nearest limit or reset to 100.
    view.SetZoom(200);
    view.SetZoom(0);
    view.SetZoom(1000);
    EXPECT_EQ(view.GetZoom(), 200);
    // 320 × 999 % is under 9000 pixels; the scroll range follows the zoom.
    view.SetZoom(999);
    EXPECT_EQ(view.GetZoom(), 999);
    // A scroll bar's maximum is the content's length less the visible page, so adding the
    // viewport's width gives the content back: 3196 + 32 = 3228.
    EXPECT_EQ(view.horizontalScrollBar()->maximum() + view.viewport()->width(), 320 * 999 / 100 + 32);
}

// Steps go to the next time at which anything was recorded, frame or pointer sample. Frames lie at
// 0, 100, 200 and so on, with a sample 50 ms after each, so the first stops are 50 and 100, and
// the last of 30 frames gives an end of 2900 + 50 = 2950.
TEST_F(ViewFixture, SteppingAndJumpingMoveThePositionThroughTheStrip)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.SetActive(true);
    EXPECT_EQ(kv::CurrentEditingView(), &view);
    view.StepForward();
    EXPECT_EQ(strip.GetPosition(), 50u); // the first sample
    EXPECT_EQ(view.GetPosition(), 50u);
    view.StepForward();
    EXPECT_EQ(view.GetPosition(), 100u);
    view.StepBackward();
    EXPECT_EQ(view.GetPosition(), 50u);
    view.GoToEnd();
    EXPECT_EQ(view.GetPosition(), 2950u);
    EXPECT_TRUE(view.IsAtEnd());
    view.GoToStart();
    EXPECT_EQ(view.GetPosition(), 0u);
    EXPECT_TRUE(view.IsAtStart());

    // With a range selected, start and end mean those of the range, in order of time and not in
    // the order they were marked.
    strip.SetSelectedRange(1800, 700); // marked end first
    view.GoToStart();
    EXPECT_EQ(view.GetPosition(), 700u);
    view.GoToEnd();
    EXPECT_EQ(view.GetPosition(), 1800u);

    view.SetActive(false);
    EXPECT_EQ(kv::CurrentEditingView(), nullptr);
}

// Opening a project in a window that is not the active one leaves the active
// project's position alone.
TEST_F(ViewFixture, AViewThatIsNotCurrentMovesOnlyItself)
{
    CCamView other;
    auto otherDoc = kvtest::syntheticRecording({});
    ASSERT_TRUE(other.SetDocument(otherDoc.get()));
    other.SetActive(true);
    // The active view follows the strip to 1200; the second view's moves below must leave both of
    // them there.
    strip.SetPosition(1200, true);
    ASSERT_EQ(other.GetPosition(), 1200u);

    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.Seek(900);
    view.StepForward();
    EXPECT_EQ(view.GetPosition(), 950u);
    view.GoToStart();
    EXPECT_EQ(view.GetPosition(), 0u);
    EXPECT_EQ(strip.GetPosition(), 1200u);
    EXPECT_EQ(other.GetPosition(), 1200u);
}

TEST_F(ViewFixture, LockingTheTrackMarksTheProjectModifiedOnce)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.SetTrackLocked(true);
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(doc->track.locked, 1);
    EXPECT_FALSE(view.core().trackEditable);
    // Clearing the flag makes the second call's effect visible: locking a track that is already
    // locked changes nothing and must not mark the project modified again.
    view.SetModified(false);
    view.SetTrackLocked(true);
    EXPECT_FALSE(view.IsModified());
}

TEST_F(ViewFixture, AnInactiveViewShowsItsLastCompositionWithoutThePointer)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.SetActive(true);
    view.Seek(400);
    view.SetActive(false);
    const QSize s = view.viewport()->size();
    // The expected picture is fixed at 400 ms, the position at which the view was deactivated; the
    // final false leaves the pointer out. The later seek to 2500 must not show.
    const QImage withoutPointer = kv::ComposeViewImage(*doc, 400, 100, { s.width(), s.height() }, {}, false)
                                      .convertToFormat(QImage::Format_RGB32);
    view.Seek(2500);
    EXPECT_TRUE(samePicture(grabbed(), withoutPointer));

    // The wheel scrolls only the active view.
    view.SetZoom(400);
    const int before = view.verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.verticalScrollBar()->value(), before);
    view.SetActive(true);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_GT(view.verticalScrollBar()->value(), before);
}

TEST_F(ViewFixture, CropSceneShowsThePatternOutsideTheCropRectangle)
{
    ASSERT_TRUE(view.SetDocument(doc.get()));
    view.SetActive(true);
    view.SetScene(kv::kSceneCrop);
    QImage pattern(8, 8, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(qRgba(0, 0, 0, 255));
    // The rectangle is in movie pixels, and at 100 % the movie starts at client (16, 16). Movie
    // point (20, 20) is therefore outside it and (100, 100) inside. The pattern is opaque black,
    // so an outside pixel has one exact value.
    view.SetCropOverlay({ 50, 40, 250, 200 }, pattern);
    const QImage shot = grabbed();
    const QImage plain = composed();
    EXPECT_EQ(shot.pixel(16 + 20, 16 + 20), qRgb(0, 0, 0)); // outside: the pattern
    EXPECT_EQ(shot.pixel(16 + 100, 16 + 100), plain.pixel(16 + 100, 16 + 100)); // inside: the recording
}

// SetModified returns the state before the call, which is why the first call gives false and the
// last gives true. The signal is sent when the state really changes, so three calls make two
// signals.
TEST_F(ViewFixture, ModifiedFlagReportsChanges)
{
    int changes = 0;
    QObject::connect(&view, &CCamView::modifiedChanged, [&](bool) { ++changes; });
    EXPECT_FALSE(view.SetModified(true));
    EXPECT_TRUE(view.SetModified(true));
    EXPECT_TRUE(view.SetModified(false));
    EXPECT_EQ(changes, 2);
}

} // namespace
