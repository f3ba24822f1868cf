/*
 * Follows the link between the active project view and the time line in the frame's dock: handing
 * over a view creates a strip and enables the flag commands, handing over null takes both away.
 * Commands are triggered through the frame's CommandUi, and their effect is read from the
 * document.
 */
#include "shell/widgets/main_frame_timeline.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/editing_view.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/main_frame.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/obj_view.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QAction>
#include <QDockWidget>

#include <gtest/gtest.h>

namespace kv {
namespace {

class MainFrameTimelineTest : public ::testing::Test {
protected:
    MainFrameTimelineTest()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
    }

    kvtest::TempDir m_programFolder;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
};

TEST_F(MainFrameTimelineTest, TheActiveProjectWindowGivesTheStripItsFlagCommands)
{
    installProjectObjects();
    CMainFrame frame;
    ASSERT_TRUE(qobject_cast<CTimeLineView*>(frame.timelineDock()->widget()));
    CommandUi& ui = frame.commandUi();
    EXPECT_FALSE(ui.action(240)->isEnabled()); // no project

    glimpser document;
    document.capture_rect = document.canvas_rect = { 0, 0, 64, 48 };
    document.start_time = 1000;
    document.end_time = 11000;
    CCamView view;
    ASSERT_TRUE(view.SetDocument(&document));
    // The position counts from the document's start: 2000 in a document starting at 1000 puts the
    // flag at 3000.
    SetTimelineDocument(&view, 2000);
    ASSERT_TRUE(CurrentTimelineStrip());
    EXPECT_EQ(CurrentTimelineStrip()->GetPosition(), 2000u);
    ASSERT_TRUE(ui.action(240)->isEnabled());
    ui.action(240)->trigger();
    EXPECT_EQ(document.stop_flags, std::vector<uint32_t> { 3000 });
    EXPECT_TRUE(view.IsModified());
    // The position has not moved, so the remove command meets the flag just set.
    ui.action(241)->trigger();
    EXPECT_TRUE(document.stop_flags.empty());

    // Object tips: on from the start, switched by the View menu's item.
    EXPECT_TRUE(ui.action(32923)->isChecked());
    ui.action(32923)->trigger();
    EXPECT_FALSE(IsObjectTipsOn());
    // The setting is reached without a frame, so it is switched back on before the test ends.
    ui.action(32923)->trigger();
    EXPECT_TRUE(IsObjectTipsOn());

    // Detached by hand, because view and document are destroyed before the frame, which was
    // declared earlier.
    SetTimelineDocument(nullptr);
    EXPECT_FALSE(CurrentTimelineStrip());
    EXPECT_FALSE(ui.action(240)->isEnabled());
}

} // namespace
} // namespace kv
