// Crop mode in the editing view: edges dragged with the mouse, held inside
// the movie, the veil outside the crop, and the cropped copy; and the rulers
// that follow the view.
#include "views/widgets/cam_view.h"

#include "../view_test_recording.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "views/play_position.h"
#include "views/widgets/rulers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>

#include <filesystem>

namespace {

using kv::Rect;

// A picture of the window in the build's "shots" folder, for a person to look at.
void SaveShot(QWidget& window, const std::string& name)
{
    QCoreApplication::processEvents();
    const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    window.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

struct CropView : ::testing::Test {
    CropView()
    {
        kvtest::SyntheticOptions o;
        o.capture = { 40, 30, 360, 270 };
        o.frames = 10;
        doc = kvtest::syntheticRecording(o);
        doc->track.samples.clear();
        view.resize(500, 400);
        view.show();
        kv::SetCurrentTimelineStrip(&strip);
        view.SetDocument(doc.get());
        view.SetActive(true);
    }
    ~CropView() override
    {
        kv::SetCurrentTimelineStrip(nullptr);
        kv::SetCurrentEditingView(nullptr);
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), button, buttons, {});
        QApplication::sendEvent(view.viewport(), &e);
    }
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    QImage grabbed()
    {
        QCoreApplication::processEvents();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    int app = (kvtest::widgetTestApp(), 0); // before any widget
    std::unique_ptr<kv::glimpser> doc;
    kv::PlayPosition strip;
    kv::CCamView view;
};

TEST_F(CropView, EdgesDragWithinTheMovieAndTheCropIsApplied)
{
    view.SetScene(kv::kSceneCrop);
    view.BeginCrop();
    EXPECT_EQ(view.cropRect(), (Rect { 0, 0, 320, 240 }));
    const QImage before = grabbed();

    drag({ 17, 100 }, { 67, 100 }); // left edge, grabbed 1 pixel right of its line
    EXPECT_EQ(view.cropRect(), (Rect { 51, 0, 320, 240 }));
    drag({ 100, 256 }, { 100, 999 }); // bottom edge past the movie: held at its border
    EXPECT_EQ(view.cropRect(), (Rect { 51, 0, 320, 240 }));
    drag({ 100, 256 }, { 100, 216 });
    EXPECT_EQ(view.cropRect(), (Rect { 51, 0, 320, 200 }));
    drag({ 200, 150 }, { 250, 150 }); // not on an edge: nothing
    EXPECT_EQ(view.cropRect(), (Rect { 51, 0, 320, 200 }));

    // The veil tints what lies outside the crop and leaves the inside alone.
    const QImage after = grabbed();
    SaveShot(view, "crop_mode");
    EXPECT_NE(after.pixel(40, 100), before.pixel(40, 100));
    EXPECT_GT(qRed(after.pixel(40, 100)), qRed(before.pixel(40, 100)) - 1);
    EXPECT_EQ(after.pixel(150, 100), before.pixel(150, 100));

    std::string error;
    auto cropped = view.ApplyCrop(&error);
    ASSERT_TRUE(cropped) << error;
    EXPECT_EQ(cropped->capture_rect, (Rect { 91, 30, 360, 230 }));
    view.EndCropMode();
    view.SetScene(kv::kSceneMovie);

    // Crossed edges give nothing, with the reason.
    view.SetScene(kv::kSceneCrop);
    view.BeginCrop();
    drag({ 336, 100 }, { 60, 100 }); // the right edge goes left...
    drag({ 16, 100 }, { 200, 100 }); // ...and the left edge past it
    EXPECT_EQ(view.cropRect(), (Rect { 184, 0, 44, 240 }));
    EXPECT_TRUE(view.cropRect().isEmpty());
    EXPECT_EQ(view.ApplyCrop(&error), nullptr);
    EXPECT_FALSE(error.empty());
}

// The width label above the crop rectangle runs from its left edge to the
// dragged right edge while the button is held, and stays there after.
TEST_F(CropView, SizeLabelsFollowADraggedEdge)
{
    view.SetScene(kv::kSceneCrop);
    view.BeginCrop();
    const QRgb navy = qRgb(0, 0, 128);
    const int labelY = 16 - 10; // 10 pixels above the movie's top
    QImage shown = grabbed();
    ASSERT_EQ(shown.pixel(260, labelY), navy); // the label line reaches 336
    ASSERT_EQ(shown.pixel(330, labelY), navy);

    send(QEvent::MouseButtonPress, { 336, 100 }, Qt::LeftButton);
    send(QEvent::MouseMove, { 200, 100 }, Qt::LeftButton);
    shown = grabbed();
    SaveShot(view, "crop_labels_dragging");
    EXPECT_EQ(shown.pixel(195, labelY), navy);
    EXPECT_NE(shown.pixel(260, labelY), navy);
    EXPECT_NE(shown.pixel(330, labelY), navy);

    send(QEvent::MouseButtonRelease, { 200, 100 }, Qt::NoButton);
    EXPECT_EQ(view.cropRect(), (Rect { 0, 0, 184, 240 }));
    view.viewport()->update();
    shown = grabbed();
    EXPECT_EQ(shown.pixel(195, labelY), navy);
    EXPECT_NE(shown.pixel(260, labelY), navy);
}

TEST_F(CropView, RulersShowMoviePixelsFromTheMoviesCorner)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* horizontal = new kv::CRuber(true, &window);
    horizontal->setFixedHeight(kv::CRuber::kThickness);
    auto* vertical = new kv::CRuber(false, &window);
    vertical->setFixedWidth(kv::CRuber::kThickness);
    grid->addWidget(horizontal, 0, 0, 1, 2);
    grid->addWidget(vertical, 1, 0);
    view.setParent(&window);
    grid->addWidget(&view, 1, 1);
    window.resize(516, 416);
    window.show();
    view.SetRulers(horizontal, vertical);
    view.UpdateRulerMarkers({ 116, 66 });
    SaveShot(window, "rulers_zoom_100");
    view.SetZoom(200);
    view.UpdateRulerMarkers({ 116, 66 });
    QCoreApplication::processEvents();
    EXPECT_EQ(horizontal->origin(), -32);
    EXPECT_EQ(horizontal->marker(), 132);
    EXPECT_EQ(vertical->origin(), -16);
    EXPECT_EQ(vertical->marker(), 66);

    const QImage h = horizontal->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int H = kv::CRuber::kThickness;
    const QRgb background = h.pixel(125, H - 1);
    EXPECT_EQ(horizontal->zoom(), 200);
    EXPECT_EQ(vertical->zoom(), 200);
    // The line of "50" lies over movie pixel 50 at 200 % (window x 32 + 100),
    // where the marker also stands, inverted.
    EXPECT_NE(h.pixel(232, 2), background);
    EXPECT_NE(h.pixel(122, H - 1), background); // a tick
    // The corner above the vertical ruler stays free of ticks.
    EXPECT_EQ(h.pixel(12, H - 2), h.pixel(8, H - 2));
    EXPECT_EQ(h.pixel(2, H - 2), h.pixel(8, H - 2));
    const QImage v = vertical->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(v.pixel(H - 1, 16 + 100), v.pixel(H - 1, 16 + 105)); // "50" at movie pixel 50
    SaveShot(window, "rulers_zoom_200");
    view.setParent(nullptr);
}

} // namespace
