#include "objects/shap.h"
#include "objects/shap_list.h"
#include "project_frame_fixture.h"
#include "views/view_core.h"

#include <QToolBar>

namespace kvtest {
namespace {

using LoadingScreenCommands = ProjectFrameTest;

TEST_F(LoadingScreenCommands, EnteringMakesTheBarAndCaptionOnceAndLeavingRestoresTheTitle)
{
    Open();
    // A rectangle of the movie, focused: it does not stay focused in the
    // loading screen, where it is not shown.
    view->editor().SetTool(kv::kToolRect);
    view->editor().Press({ 40, 40 }, false);
    view->editor().Release({ 80, 70 }, false);
    ASSERT_TRUE(view->GetFocusObject());
    const QString title = frame->windowTitle();
    view->SetModified(false);
    ASSERT_TRUE(enabled(324));
    action(324)->trigger();
    EXPECT_EQ(view->GetScene(), kv::kSceneLoading);
    // (The maximised project window adds its own name after the title.)
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("[Loading screen] - Kelvaro")))
        << frame->windowTitle().toStdString();
    EXPECT_TRUE(frame->toolBar(139)->isVisible());
    EXPECT_EQ(document->loading_screen_on, 1);
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->GetFocusObject(), nullptr);
    auto& objects = view->editor().objects()->objects;
    ASSERT_EQ(objects.size(), 3u);
    for (auto it = objects.begin(); it != std::prev(objects.end()); ++it)
        EXPECT_EQ((*it)->scene, kv::SCENE_LOADING);
    EXPECT_FALSE(enabled(324)); // only from the movie's scene

    // A rectangle drawn now belongs to the loading screen.
    view->editor().SetTool(kv::kToolRect);
    view->editor().Press({ 40, 40 }, false);
    view->editor().Release({ 80, 70 }, false);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects.front()->scene, kv::SCENE_LOADING);

    action(32886)->trigger();
    EXPECT_EQ(view->GetScene(), kv::kSceneMovie);
    EXPECT_TRUE(frame->windowTitle().startsWith(title.left(title.indexOf(QLatin1Char('[')))))
        << frame->windowTitle().toStdString();
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("Loading screen")))
        << frame->windowTitle().toStdString();
    EXPECT_EQ(frame->windowTitle().count(QStringLiteral(" - [")), 1) << frame->windowTitle().toStdString();
    EXPECT_FALSE(frame->toolBar(139)->isVisible());

    action(324)->trigger(); // the second time adds nothing
    EXPECT_EQ(objects.size(), 4u);
    action(32886)->trigger();
    view->SetModified(false); // the project window's name changes: one name in the title still
    EXPECT_EQ(frame->windowTitle().count(QStringLiteral(" - [")), 1) << frame->windowTitle().toStdString();
}

TEST_F(LoadingScreenCommands, GroupAndUngroupFollowTheSelection)
{
    Open();
    kv::ObjectEditor& editor = view->editor();
    auto draw = [&](int x) {
        editor.SetTool(kv::kToolRect);
        editor.Press({ x, 40 }, false);
        editor.Release({ x + 30, 70 }, false);
        return editor.focus();
    };
    kv::Shap* a = draw(40);
    kv::Shap* b = draw(100);
    auto states = [&] { return std::array { enabled(32919), enabled(32920) }; };
    EXPECT_EQ(states(), (std::array { false, false })) << "one rectangle focused";
    editor.AddToSelection(a);
    EXPECT_EQ(states(), (std::array { true, false })) << "two selected";
    action(32919)->trigger();
    ASSERT_TRUE(editor.focus() && editor.focus()->type == kv::SHAP_GROUP);
    EXPECT_EQ(states(), (std::array { false, true })) << "a group focused";
    // The group's row replaced the rectangles' rows.
    int objectRows = 0;
    for (const auto& row : rows->model().rows())
        objectRows += row->kind == kv::ROW_OBJECT;
    EXPECT_EQ(objectRows, 1);
    action(32920)->trigger();
    EXPECT_EQ(editor.focus(), b);
    EXPECT_EQ(states(), (std::array { false, false }));
}

} // namespace
} // namespace kvtest
