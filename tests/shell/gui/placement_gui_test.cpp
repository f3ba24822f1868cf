// Placing a new object as a user does it: after OK in a new note's dialog the
// status bar says how to place the note, and Esc gives the note up (the
// status bar empties, nothing is added); a group inserted from the group
// library, whose first box lies right of its second, is placed with a click
// near the frame's left edge and stays wholly on the frame; a note placed
// with a single click shows in a box of the default size. Screenshots of
// each step are in the test's output folder.
#include "core/document/glimpser.h"
#include "objects/project_objects.h"
#include "objects/s_dim.h"
#include "objects/s_group.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "shell/group_library.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/tools/new_object_placement.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

// A group of two boxes for the library, in recorded screen pixels: the
// first child from (300, 150) to (340, 190), the second 100 pixels left of
// it, from (200, 160) to (220, 180).
std::unique_ptr<kv::SGroup> TwoBoxes()
{
    auto group = std::make_unique<kv::SGroup>(0, 1000);
    for (auto [x, y, w] : { std::array { 300, 150, 40 }, std::array { 200, 160, 20 } }) {
        std::unique_ptr<kv::Shap> box = kv::FindShapKind(kv::SHAP_RECT)->create();
        box->type = kv::SHAP_RECT;
        box->x1 = x, box->y1 = y, box->x2 = x + w, box->y2 = y + w;
        group->AddChild(std::move(box));
    }
    return group;
}

TEST(PlacementGui, TheStatusBarSaysHowToPlaceEscGivesUpAndAGroupStaysOnTheFrame)
{
    kv::RegisterBuiltinShapKinds();
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    // The program's data folder holds a library with the group.
    {
        const std::filesystem::path data = folder / "home/.local/share/Kelvo";
        std::filesystem::create_directories(data);
        kv::GroupLibrary library;
        library.Add("Two boxes", TwoBoxes());
        ASSERT_TRUE(library.Save(data / "group.dat"));
    }
    const OpenedRecording opened = OpenRecording(projects.path(), folder, "place_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path& project = opened.project;
    const StartedProgram& started = opened.started;
    const std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };

    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    const QRect main = xdo::geometry(d, windows.front());
    auto paneText = [&](const char* name, bool shows) {
        return StatusPaneColumns(d, windows.front(), folder / name, shows);
    };
    ASSERT_LE(paneText("place_0_pane_empty.png", false), 60) << "the status bar speaks before anything waits";

    // Ctrl+1, once the project's commands are enabled, opens the note's
    // dialog; "Hi" and OK.
    auto OpenNoteDialog = [&] {
        std::optional<xdo::WindowId> opened;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!opened && std::chrono::steady_clock::now() < deadline) {
            xdo::click(d, main.topLeft() + QPoint(main.width() * 3 / 4, main.height() / 2));
            xdo::key(d, "ctrl+1");
            opened = xdo::waitForWindow(d, "^Note Properties", 5s);
        }
        return opened;
    };
    auto TypeHiAndOk = [&](xdo::WindowId window) {
        return xdo::activate(d, window) && xdo::key(d, "H") && xdo::key(d, "i") && xdo::key(d, "alt+o")
            && xdo::waitUntilGone(d, window, 30s);
    };
    std::optional<xdo::WindowId> dialog = OpenNoteDialog();
    ASSERT_TRUE(dialog) << "no note dialog";
    ASSERT_TRUE(TypeHiAndOk(*dialog));

    // "Drag on the frame to place the note" until Esc.
    const int noteColumns = paneText("place_1_note_waits.png", true);
    EXPECT_GT(noteColumns, 60) << "the status bar says nothing; see place_1_note_waits.png";
    ASSERT_TRUE(xdo::key(d, "Escape"));
    EXPECT_LE(paneText("place_2_note_given_up.png", false), 60) << "see place_2_note_given_up.png";
    // A drag now places nothing: the frame shows the recording only.
    ASSERT_TRUE(xdo::drag(d, screen(150, 110), screen(330, 200)));

    // Edit > Insert from group library..., OK on its one group.
    std::optional<xdo::WindowId> library
        = PressUntilWindow(d, kelvo->pid(), std::vector<std::string> { "alt+e", "l" }, "^Group library$");
    ASSERT_TRUE(library) << kelvo->process().output();
    ASSERT_TRUE(xdo::activate(d, *library));
    ASSERT_TRUE(xdo::key(d, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *library, 30s));
    // "Click on the frame to place the group": other words than the note's.
    const int groupColumns = paneText("place_3_group_waits.png", true);
    EXPECT_GT(groupColumns, 60) << "see place_3_group_waits.png";
    EXPECT_NE(groupColumns, noteColumns) << "the same words for a note and a group";

    // A click 10 pixels inside the frame's left edge: the first box's corner
    // there would put the second 90 pixels off the frame; the group moves
    // right until its second box touches the frame's left edge.
    ASSERT_TRUE(xdo::click(d, screen(110, 100)));
    EXPECT_EQ(WaitForRecordedBox(d, *at, folder / "place_4_group_placed.png",
                  [](const QRect& box) {
                      return !box.isEmpty() && box.left() <= 102 && box.right() >= 236 && box.right() <= 256;
                  }),
        "");
    EXPECT_LE(paneText("place_5_pane_after.png", false), 60) << "see place_5_pane_after.png";

    // A new note placed with a single click gets a box its text shows in.
    const QPoint inNote = screen(300, 215);
    const QRgb beforeNote = xdo::screenshot(d, folder / "place_6_before_note.png").pixel(inNote);
    dialog = OpenNoteDialog();
    ASSERT_TRUE(dialog) << "no note dialog the second time";
    ASSERT_TRUE(TypeHiAndOk(*dialog));
    EXPECT_GT(paneText("place_6_note_waits.png", true), 60) << "see place_6_note_waits.png";
    ASSERT_TRUE(xdo::click(d, screen(200, 160)));
    bool noteShows = false;
    const auto noteDeadline = std::chrono::steady_clock::now() + 30s;
    while (!noteShows && std::chrono::steady_clock::now() < noteDeadline) {
        noteShows = xdo::screenshot(d, folder / "place_7_note_clicked.png").pixel(inNote) != beforeNote;
        if (!noteShows)
            std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(noteShows) << "the clicked note does not show; see place_7_note_clicked.png";

    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(SaveWithCtrlS(d, project)) << "not saved";
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");

    // The file holds the group, wholly on the frame, and the clicked note,
    // not the note given up.
    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
    ASSERT_EQ(objects.size(), 2u) << "the note given up was added after all";
    const auto* note = dynamic_cast<const kv::SDim*>(objects.front().get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, "Hi");
    EXPECT_EQ((std::array { note->x1, note->y1, note->x2, note->y2 }),
        (std::array { 200, 160, 200 + kv::kClickedNoteWidth, 160 + kv::kClickedNoteHeight }));
    const auto* group = dynamic_cast<const kv::SGroup*>(objects.back().get());
    ASSERT_NE(group, nullptr);
    std::vector<std::array<int32_t, 4>> corners;
    for (const auto& child : group->children)
        corners.push_back({ child->x1, child->y1, child->x2, child->y2 });
    EXPECT_EQ(
        corners, (std::vector<std::array<int32_t, 4>> { { 200, 100, 240, 140 }, { 100, 110, 120, 130 } }));
}

} // namespace
