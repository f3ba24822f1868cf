// The editing view's mouse and keys reach its object editor: a drag with the
// rectangle tool draws a rectangle that shows, arrows nudge it, Esc drops
// an insert tool; while an object waits to be placed the pointer is a cross
// and the view tells the status bar what to do.
#include "views/widgets/cam_view.h"

#include "../view_test_recording.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_group.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "support/widget_test_app.h"
#include "views/play_position.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

struct ViewTools : ::testing::Test {
    ViewTools()
    {
        kv::RegisterBuiltinShapKinds();
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        kvtest::SyntheticOptions o;
        o.capture = { 40, 30, 360, 270 };
        o.frames = 30;
        doc = kvtest::syntheticRecording(o);
        kv::setDocumentObjectsFactory(previous);
        view.resize(500, 400);
        view.show();
        kv::SetCurrentTimelineStrip(&strip);
        view.SetDocument(doc.get());
        view.SetActive(true);
    }
    ~ViewTools() override
    {
        kv::SetCurrentTimelineStrip(nullptr);
        kv::SetCurrentEditingView(nullptr);
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), button, buttons, mods);
        QApplication::sendEvent(view.viewport(), &e);
    }
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    // The client point of a recorded screen point.
    QPoint client(int x, int y) const
    {
        const kv::Point o = view.core().transform(view.GetScrollPosition()).Origin();
        return { o.x + x, o.y + y };
    }
    QImage grabbed()
    {
        QCoreApplication::processEvents();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    const std::list<std::unique_ptr<kv::Shap>>& objects() const
    {
        return kv::projectObjectsOf(*doc)->Shapes().objects;
    }

    int app = (kvtest::widgetTestApp(), 0); // before any widget
    std::unique_ptr<kv::glimpser> doc;
    kv::PlayPosition strip;
    kv::CCamView view;
};

TEST_F(ViewTools, TheRectangleToolDrawsARectangleThatShowsAndArrowsNudgeIt)
{
    const QImage before = grabbed();
    view.BeginInsertRect();
    EXPECT_EQ(view.GetToolMode(), 17);
    drag(client(100, 80), client(180, 140));
    ASSERT_EQ(objects().size(), 1u);
    const kv::Shap& made = *objects().front();
    EXPECT_EQ(made.type, kv::SHAP_RECT);
    EXPECT_EQ((std::array { made.x1, made.y1, made.x2, made.y2 }), (std::array { 100, 80, 180, 140 }));
    EXPECT_EQ(view.GetFocusObject(), &made);
    EXPECT_EQ(view.GetToolMode(), 0);
    EXPECT_TRUE(view.IsModified());
    const QImage after = grabbed();
    const QPoint inside = client(140, 110);
    EXPECT_NE(before.pixel(inside), after.pixel(inside)) << "the rectangle does not show";

    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ((std::array { made.x1, made.y1 }), (std::array { 101, 81 }));

    view.BeginInsertRect();
    key(Qt::Key_Escape);
    EXPECT_EQ(view.GetToolMode(), 0);
}

// The modified mark follows the saved project through undo and redo, each
// user action in its own turn of the event loop; a change no step covers
// keeps the mark however far back undo goes.
TEST_F(ViewTools, UndoAndRedoBackToTheSavedProjectClearTheModifiedMark)
{
    view.SetModified(false); // just saved
    view.BeginInsertRect();
    drag(client(100, 80), client(180, 140));
    QCoreApplication::processEvents();
    key(Qt::Key_Right); // a nudge is a step of its own
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.IsModified());
    view.Undo();
    EXPECT_TRUE(view.IsModified());
    view.Undo();
    EXPECT_FALSE(view.IsModified()) << "back to the saved project";
    view.Redo();
    EXPECT_TRUE(view.IsModified());
    view.Undo();
    EXPECT_FALSE(view.IsModified());

    // Saved with the rectangle drawn: undo goes away from the saved project.
    view.Redo();
    view.SetModified(false);
    view.Undo();
    EXPECT_TRUE(view.IsModified());
    view.Redo();
    EXPECT_FALSE(view.IsModified());

    // Locking the pointer track is no step: undo cannot take it back.
    view.SetTrackLocked(true);
    QCoreApplication::processEvents();
    view.Undo();
    view.Redo();
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(doc->track.locked, 1);
}

TEST_F(ViewTools, NothingStaysSelectedAcrossAChangeOfScene)
{
    view.BeginInsertRect();
    drag(client(100, 80), client(180, 140));
    ASSERT_TRUE(view.GetFocusObject());
    view.SetScene(kv::kSceneLoading);
    EXPECT_EQ(view.GetFocusObject(), nullptr);
    key(Qt::Key_Right); // a nudge reaches nothing unseen
    EXPECT_EQ(objects().front()->x1, 100);

    view.BeginInsertRect();
    view.SetScene(kv::kSceneMovie);
    EXPECT_EQ(view.GetToolMode(), 0);
}

TEST_F(ViewTools, APointerCrossAndAPromptShowWhileAnObjectWaitsToBePlacedInEitherScene)
{
    std::vector<std::string> prompts;
    QObject::connect(&view, &kv::CCamView::placementPromptChanged,
        [&](const char* prompt) { prompts.push_back(prompt ? prompt : ""); });
    auto pointer = [&] { return view.viewport()->cursor().shape(); };
    EXPECT_EQ(pointer(), Qt::ArrowCursor);

    for (int scene : { kv::kSceneMovie, kv::kSceneLoading }) {
        SCOPED_TRACE(scene);
        prompts.clear();
        view.SetScene(scene);
        // No pointer move is needed for the shape to change.
        view.editor().SetPendingObject(std::make_unique<kv::SGroup>(0, 0), kv::kToolPlace);
        EXPECT_EQ(pointer(), Qt::CrossCursor);
        view.editor().CancelPlacement();
        EXPECT_EQ(pointer(), Qt::ArrowCursor);
        EXPECT_EQ(prompts, (std::vector<std::string> { "Click on the frame to place the group", "" }));
    }
}

} // namespace
