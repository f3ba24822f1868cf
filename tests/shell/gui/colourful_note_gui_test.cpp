// A colourful note as a user makes one: in a recorded project, Ctrl+0 opens
// the note's dialog, the text typed there is confirmed, a drag places the
// note, and dragging its arrow tip from below the box round to its left side
// moves the arrow there. The saved project holds the note with its text and
// the arrow where it was left. Ctrl+Alt+Shift+F2 opens the skin editor. Screenshots of each step are in the
// test's output folder.
#include "core/document/glimpser.h"
#include "core/rtf/rtf_reader.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/sdim2.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

TEST(ColourfulNoteGui, TypedNotePlacedAndItsArrowDraggedToTheLeftSide)
{
    kv::RegisterBuiltinShapKinds();
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    const OpenedRecording opened = OpenRecording(projects.path(), folder, "note_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path& project = opened.project;
    const StartedProgram& started = opened.started;
    const std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    std::chrono::steady_clock::time_point deadline;
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };
    // Waits until the changed part of the recorded area passes the check.
    auto waitFor = [&](const char* name, std::function<bool(const QRect&)> expect) {
        return WaitForRecordedBox(d, *at, folder / name, expect);
    };

    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    // A click on the window's empty grey area gives it the keyboard; Ctrl+0,
    // once the project's commands are enabled, opens the note's dialog.
    const QRect main = xdo::geometry(d, windows.front());
    std::optional<xdo::WindowId> dialog;
    deadline = std::chrono::steady_clock::now() + 60s;
    while (!dialog && std::chrono::steady_clock::now() < deadline) {
        xdo::click(d, main.topLeft() + QPoint(main.width() * 3 / 4, main.height() / 2));
        xdo::key(d, "ctrl+0");
        dialog = xdo::waitForWindow(d, "^Colorful Note Properties", 5s);
    }
    xdo::screenshot(d, folder / "note_1_dialog.png");
    ASSERT_TRUE(dialog) << "no note dialog; see note_1_dialog.png";
    ASSERT_TRUE(xdo::activate(d, *dialog));
    ASSERT_TRUE(xdo::key(d, "H"));
    ASSERT_TRUE(xdo::key(d, "i"));
    std::this_thread::sleep_for(300ms);
    xdo::screenshot(d, folder / "note_2_typed.png");
    ASSERT_TRUE(xdo::key(d, "alt+o"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *dialog, 30s)) << "the dialog stays; see note_2_typed.png";

    // The drag places the note over (150, 110)-(330, 200): the arrow hangs
    // below its bottom edge.
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::drag(d, screen(150, 110), screen(330, 200)));
    ASSERT_EQ(waitFor("note_3_placed.png",
                  [](const QRect& b) { return b.left() <= 146 && b.left() >= 140 && b.bottom() >= 218; }),
        "");

    // The tip of a new note's arrow: at the box's right inner edge, 20
    // pixels below the box. Dragged round to the left side, the arrow moves
    // there and points left.
    ASSERT_TRUE(xdo::drag(d, screen(314, 220), screen(130, 150)));
    ASSERT_EQ(waitFor("note_4_arrow_left.png",
                  [](const QRect& b) { return b.left() <= 133 && b.bottom() <= 210 && b.bottom() >= 200; }),
        "");

    ASSERT_TRUE(SaveWithCtrlS(d, project)) << "not saved";
    // The skin editor has a key of its own and no menu item.
    // Pressed again until the editor shows: on a loaded machine a single
    // press sent just after the save was seen to go nowhere.
    const std::optional<xdo::WindowId> editor
        = PressUntilWindow(d, kelvo->pid(), "ctrl+alt+shift+F2", "^Modified dim background dialog");
    xdo::screenshot(d, folder / "note_5_skin_editor.png");
    ASSERT_TRUE(editor) << "no skin editor; see note_5_skin_editor.png";
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *editor, 30s));
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::key(d, "alt+F4"));
    EXPECT_TRUE(kelvo->process().waitForExit(60s));

    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects.front()->type, kv::SHAP_DIM2);
    const auto& note = static_cast<const kv::SDim2&>(*objects.front());
    EXPECT_EQ(kv::ReadRtf(note.rtfData).document.plainText(), "Hi");
    EXPECT_EQ((std::array { note.x1, note.y1, note.x2, note.y2 }), (std::array { 150, 110, 330, 200 }));
    EXPECT_EQ(note.skinName, "bubble.dim");
    EXPECT_EQ(note.arrowSide, 1);
    EXPECT_EQ(note.arrowMode, 0);
    EXPECT_EQ(note.arrowPos, 10);
}

} // namespace
