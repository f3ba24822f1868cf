// Play Control Bar and Convert swf to exe as the main frame runs them.
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/playbar/playbar_dlg.h"
#include "objects/document_objects_impl.h"
#include "shell/widgets/swf2exe_dlg.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/widgets/cam_view.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr int kPlayControlBar = 330;
constexpr int kConvertSwfToExe = 32913;

// Gives each test its own profile, services and folder, with the real project objects installed
// for the frame to open.
class PreviewCommands : public ::testing::Test {
protected:
    // The application comes first because no widget can exist without it. Setting an empty factory
    // is how the previous one is obtained, so that the destructor can put it back for later tests.
    PreviewCommands()
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
    }
    ~PreviewCommands() override { setDocumentObjectsFactory(m_previousObjects); }

    // Runs `id` and hands the modal dialog it opens to `use`, which ends it.
    template <typename Dialog> bool runWithDialog(CMainFrame& frame, int id, std::function<void(Dialog&)> use)
    {
        bool seen = false;
        // Queued before the command runs, because a modal dialog holds Run in its own event loop
        // until it ends; the timer fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog) {
                seen = true;
                use(*dialog);
            } else if (QWidget* other = QApplication::activeModalWidget()) {
                // A modal of another type is closed so that Run can return; `seen` stays false and
                // the caller's check fails instead of the test hanging.
                other->close();
            }
        });
        EXPECT_TRUE(frame.commands().Run(id));
        return seen;
    }

    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    // Declared after m_services, which it refers to, so it is destroyed before it.
    kvtest::ScopedAppServices m_installed { m_services };
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
};

TEST_F(PreviewCommands, PlayControlBarChangesTheActiveProjectsBar)
{
    CMainFrame frame;
    frame.show();
    EXPECT_FALSE(frame.commands().State(kPlayControlBar).enabled) << "no project, no bar to choose";

    glimpser project;
    project.folder = (m_root / "Demo").string();
    project.name = "Demo";
    // Starts at 0 so that choosing index 2 below is a real change and marks the view modified.
    project.control_bar_style = 0;
    std::filesystem::create_directories(project.folder);
    ASSERT_TRUE(project.save());
    ASSERT_TRUE(frame.OpenProjectFile(project.file_path().string(), false));
    // The view may appear only once events are delivered, and the command's state is read after
    // that.
    kvtest::deliverEventsUntil([&] { return frame.activeView() != nullptr; });
    ASSERT_TRUE(frame.activeView());
    EXPECT_TRUE(frame.commands().State(kPlayControlBar).enabled);

    EXPECT_TRUE(runWithDialog<CPlayBarDlg>(frame, kPlayControlBar, [](CPlayBarDlg& d) {
        d.styleList()->setCurrentIndex(2);
        d.accept();
    }));
    EXPECT_EQ(frame.currentDocument()->control_bar_style, 2);
    EXPECT_TRUE(frame.activeView()->IsModified());
}

TEST_F(PreviewCommands, ConvertSwfToExeOpensTheProjectorDialogWithoutAProject)
{
    CMainFrame frame;
    EXPECT_TRUE(frame.commands().State(kConvertSwfToExe).enabled);
    // Rejecting the dialog still counts as a command that ran: Run returns true, which the helper
    // checks.
    EXPECT_TRUE(runWithDialog<CSwf2exe>(frame, kConvertSwfToExe, [](CSwf2exe& d) { d.reject(); }));
}

} // namespace
} // namespace kv
