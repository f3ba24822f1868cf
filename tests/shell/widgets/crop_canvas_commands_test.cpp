// Crop mode and Canvas Size as the main frame runs them on an open project:
// entering shows the crop bar, Crop puts the cropped copy in the window's
// place, Cancel and an empty crop leave the project as it was.
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/mdi_cam_child.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Command numbers as the frame's command table knows them. The crop bar has a number of its own,
// 138, used in cropBarShown.
constexpr int ID_CROP_MOVIE = 300, ID_CROP_APPLY = 118, ID_CROP_CANCEL = 119;

class CropCommands : public ::testing::Test {
protected:
    CropCommands()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        // Passing an empty factory returns the one set before, which the destructor puts back. The
        // project's factory is then installed, ahead of the first project made here.
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
        kvtest::SyntheticOptions options;
        options.frames = 8;
        std::unique_ptr<glimpser> recording = kvtest::syntheticRecording(options);
        // The project is saved under this folder and name and then opened again by its path, so
        // both must be set, and the folder created, before save.
        recording->folder = (m_root / "Crop").string();
        recording->name = "Crop";
        std::filesystem::create_directories(recording->folder);
        EXPECT_TRUE(recording->save());
        m_frame = std::make_unique<CMainFrame>();
        m_frame->resize(1000, 800);
        m_frame->show();
        m_frame->OpenProjectByPath(recording->file_path().string());
    }
    // The frame goes first, while the factory its project was opened with is still installed. Left
    // to the members' own destruction, it would go after the factory had been put back.
    ~CropCommands() override
    {
        m_frame.reset();
        setDocumentObjectsFactory(m_previousObjects);
    }

    CMDICamChild* window() { return m_frame->activeProjectWindow(); }
    // Needs an open project window, as neither pointer is checked.
    CCamView& view() { return *window()->view(); }
    bool cropBarShown() { return m_frame->toolBar(138) && m_frame->toolBar(138)->isVisible(); }

    // Drags a crop edge with the mouse in the view.
    void drag(QPoint from, QPoint to)
    {
        // A scroll area gets its mouse events through the viewport, so they are sent there and
        // positions count from its corner. sendEvent returns after the event is handled, so a drag
        // is complete when this method returns.
        QWidget* port = view().viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), port->mapToGlobal(QPointF(from)),
            Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &press);
        // As Qt reports a drag: no button caused the move, but the left one is held. In the
        // release it is the other way round.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(to), port->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), port->mapToGlobal(QPointF(to)),
            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(port, &release);
    }

    kvtest::TempDir m_programFolder;
    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(CropCommands, CropReplacesTheProjectByItsCroppedCopy)
{
    ASSERT_TRUE(window());
    // Only compared with the new pointer later, not followed, since the crop may have destroyed
    // this project.
    const glimpser* before = window()->document();
    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_MOVIE));
    EXPECT_EQ(view().GetScene(), kSceneCrop);
    EXPECT_TRUE(cropBarShown());
    drag({ 16, 100 }, { 56, 100 }); // the left edge 40 pixels in
    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_APPLY));
    EXPECT_EQ(view().GetScene(), kSceneMovie);
    EXPECT_FALSE(cropBarShown());
    EXPECT_NE(window()->document(), before);
    EXPECT_EQ(view().GetDocument(), window()->document());
    // The movie starts 16 pixels into the view, so dropping the edge at 56 puts it at 56 - 16 =
    // 40. The other three edges stay at 0, 320 and 240.
    EXPECT_EQ(window()->document()->capture_rect, (Rect { 40, 0, 320, 240 }));
    EXPECT_EQ(window()->document()->name, "Crop");
    EXPECT_TRUE(view().IsModified());
    EXPECT_TRUE(view().IsReady());
}

TEST_F(CropCommands, CancelAndAnEmptyCropLeaveTheProjectAsItWas)
{
    const glimpser* before = window()->document();
    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_MOVIE));
    drag({ 16, 100 }, { 56, 100 });
    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_CANCEL));
    EXPECT_EQ(view().GetScene(), kSceneMovie);
    EXPECT_EQ(window()->document(), before);
    // The drag had moved the left edge by 40 pixels, so a zero here shows that crop mode does not
    // touch the project before Crop is run.
    EXPECT_EQ(before->capture_rect, (Rect { 0, 0, 320, 240 }));

    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_MOVIE));
    // In movie pixels the right edge is dropped at 60 - 16 = 44 and the left one at 200 - 16 =
    // 184, which leaves no area between them.
    drag({ 336, 100 }, { 60, 100 }); // the right edge left of...
    drag({ 16, 100 }, { 200, 100 }); // ...the left one
    // The message comes after the status window: answered once it shows.
    QString shown;
    // Run does not return while the message box is open, so the answer has to be prepared
    // beforehand. The timer fires inside the box's own event loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // While another window or none is modal the cast gives null, and the next tick, 50 ms
        // later, tries again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
            answer.stop();
        }
    });
    answer.start(50);
    ASSERT_TRUE(m_frame->commands().Run(ID_CROP_APPLY));
    // Still empty if the command ended without asking anything, in which case the timer never met
    // a box.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(window()->document(), before);
    EXPECT_EQ(view().GetScene(), kSceneMovie);
    EXPECT_FALSE(view().IsModified());
}

} // namespace
} // namespace kv
