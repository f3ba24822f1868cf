// The clipboard between programs, as a user works it: a group of two
// rectangles copied in one Kelvo is pasted into another Kelvo's project (a
// different recording: the copy keeps the group's and each rectangle's span
// and lies 10 pixels off), then a picture and a text that another program
// (xclip) holds are pasted and placed. After a save the project holds all
// three. Screenshots of each step, with the rulers, are in
// the test's output folder.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_rect.h"
#include "objects/s_text.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/launched_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/program_progress.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "views/clipboard/object_clipboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

constexpr uint32_t kShift = 3600000; // the second project was recorded an hour later

// The recorded project with a group over it for its first 900 ms: a
// rectangle for the whole span and a smaller one from 300 to 600 ms; and a
// copy of its recording moved an hour later, without objects, in its own
// folder.
std::filesystem::path PrepareProjects(const std::filesystem::path& first)
{
    auto a = LoadProject(first);
    if (!a)
        return {};
    const int32_t start = int32_t(a->start_time);
    auto group = std::make_unique<kv::SGroup>(start, start + 900);
    auto r = std::make_unique<kv::SRect>(start, start + 900);
    r->x1 = 150, r->y1 = 120, r->x2 = 250, r->y2 = 200;
    r->fillColor = 0xFF000080; // half-transparent blue
    group->AddChild(std::move(r));
    auto inner = std::make_unique<kv::SRect>(start + 300, start + 600);
    inner->x1 = 160, inner->y1 = 130, inner->x2 = 180, inner->y2 = 150;
    group->AddChild(std::move(inner));
    kv::projectObjectsOf(*a)->Shapes().AddFirst(std::move(group));
    if (!a->save())
        return {};

    auto b = LoadProject(first);
    kv::projectObjectsOf(*b)->Shapes().RemoveAll();
    b->start_time += kShift;
    b->end_time += kShift;
    for (auto& frame : b->frames)
        frame->time += kShift;
    for (auto& sample : b->track.samples)
        sample.time += kShift;
    const std::filesystem::path folder = first.parent_path().parent_path() / "other";
    std::filesystem::create_directories(folder);
    b->folder = folder.string();
    b->name = "other";
    if (!b->save())
        return {};
    return folder / "other.kvr";
}

// What the clipboard of the display offers.
std::string ClipboardTargets(const std::string& display)
{
    return runProcess(
        { "env", "DISPLAY=" + display, "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" }, 10s)
        .out;
}

bool WaitForTarget(const std::string& display, const std::string& target)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        if (ClipboardTargets(display).find(target) != std::string::npos)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

bool IsMessage(const std::string& d, xdo::WindowId window)
{
    return xdo::property(d, window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG")
        != std::string::npos;
}

// Starts a Kelvo on the project and waits until its recording shows; the
// screen point of recorded point (kRecordedArea.left, kRecordedArea.top).
// The messages it answered on the way are added to `messages`.
std::optional<QPoint> OpenAndFind(const std::string& d, GuiProgram& kelvo, const QImage& recorded,
    const std::filesystem::path& shot, std::set<xdo::WindowId>& messages)
{
    std::optional<QPoint> at;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!at && std::chrono::steady_clock::now() < deadline) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(d, kelvo.pid());
        if (shown.size() >= 2) {
            // The splash goes with a click; the message that the first
            // program holds the hotkeys with Escape (Return would also reach
            // the main window once the message is gone).
            if (IsMessage(d, shown.back()))
                messages.insert(shown.back());
            xdo::click(d, xdo::geometry(d, shown.back()).center());
            if (!xdo::waitUntilGone(d, shown.back(), 500ms) && xdo::activate(d, shown.back()))
                xdo::key(d, "Escape");
        }
        const QImage screen = xdo::screenshot(d, shot).convertToFormat(QImage::Format_RGB32);
        if (!screen.isNull())
            at = findPicture(screen, recorded.copy(0, 0, recorded.width(), 35)); // above the rectangle
        if (!at)
            std::this_thread::sleep_for(500ms);
    }
    return at;
}

// Answers the program's messages with Escape until `count` of them have come
// and gone, counting those in `messages` (answered already); false when they
// do not come within a minute.
bool AnswerMessages(const std::string& d, GuiProgram& kelvo, std::set<xdo::WindowId>& messages, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(d, kelvo.pid());
        bool open = false;
        for (xdo::WindowId window : shown) {
            if (!IsMessage(d, window))
                continue;
            open = true;
            messages.insert(window);
            if (xdo::activate(d, window))
                xdo::key(d, "Escape");
        }
        if (!open && messages.size() >= count)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// Waits for a dialog of the program that was not among `known` (its windows
// before the key that opens it) and confirms it: with Return, or with a
// click at okFromCorner (from the dialog's bottom-right corner) where the
// focused field takes Return as a line break.
bool ConfirmNextDialog(const std::string& d, GuiProgram& kelvo, const std::vector<xdo::WindowId>& known,
    std::optional<QPoint> okFromCorner = std::nullopt)
{
    const std::optional<xdo::WindowId> dialog = xdo::waitForNewWindowOf(d, kelvo.pid(), known, 30s);
    if (!dialog)
        return false;
    xdo::activate(d, *dialog);
    xdo::screenshot(d, guiOutputFolder() / ("dialog_" + xdo::title(d, *dialog) + ".png"));
    if (okFromCorner)
        xdo::click(d, xdo::geometry(d, *dialog).bottomRight() - *okFromCorner);
    else
        xdo::key(d, "Return");
    return xdo::waitUntilGone(d, *dialog, 30s);
}

// Presses Ctrl+V in the window until a dialog of the program opens (the key
// may come before the program saw the clipboard change); none on time-out.
std::vector<xdo::WindowId> PasteIntoDialog(const std::string& d, GuiProgram& kelvo, xdo::WindowId window)
{
    const std::vector<xdo::WindowId> known = xdo::visibleWindowsOf(d, kelvo.pid());
    for (int attempt = 0; attempt < 10; ++attempt) {
        xdo::activate(d, window);
        xdo::key(d, "ctrl+v");
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            if (xdo::visibleWindowsOf(d, kelvo.pid()).size() > known.size())
                return known;
            std::this_thread::sleep_for(100ms);
        }
    }
    return {};
}

TEST(ClipboardGui, ObjectsBetweenProgramsAndPicturesAndTextFromAnother)
{
    kv::RegisterBuiltinShapKinds();
    if (!onPath("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path first = RecordProject(projects.path());
    ASSERT_TRUE(std::filesystem::exists(first)) << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path second = PrepareProjects(first);
    ASSERT_FALSE(second.empty());
    const QImage recorded = RecordedPicture();

    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(folder, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string& d = display->name();

    // The first Kelvo copies the rectangle.
    auto source = GuiProgram::start(d, { KV_GUI_PROGRAM, first.string() }, folder / "source");
    ASSERT_TRUE(source);
    std::set<xdo::WindowId> sourceMessages;
    const std::optional<QPoint> at
        = OpenAndFind(d, *source, recorded, folder / "clip_0_source.png", sourceMessages);
    ASSERT_TRUE(at) << "the first project does not show; see clip_0_source.png\n"
                    << source->process().output();
    auto screen = [&](QPoint base, int x, int y) {
        return base + QPoint(x - kRecordedArea.left, y - kRecordedArea.top);
    };
    const std::vector<xdo::WindowId> sourceWindows = xdo::visibleWindowsOf(d, source->pid());
    ASSERT_FALSE(sourceWindows.empty());
    ASSERT_TRUE(xdo::activate(d, sourceWindows.front()));
    bool copied = false;
    for (int attempt = 0; attempt < 10 && !copied; ++attempt) {
        xdo::click(d, screen(*at, 200, 160));
        std::this_thread::sleep_for(300ms);
        xdo::key(d, "ctrl+c");
        copied = WaitForTarget(d, kv::kObjectClipboardMime);
    }
    ASSERT_TRUE(copied) << "the program's objects are not on the clipboard: " << ClipboardTargets(d);
    xdo::screenshot(d, folder / "clip_1_copied.png");

    // The second Kelvo, on another recording, pastes it.
    auto target = GuiProgram::start(d, { KV_GUI_PROGRAM, second.string() }, folder / "target");
    ASSERT_TRUE(target);
    std::set<xdo::WindowId> targetMessages;
    const std::optional<QPoint> there
        = OpenAndFind(d, *target, recorded, folder / "clip_2_target.png", targetMessages);
    ASSERT_TRUE(there) << "the second project does not show\n" << target->process().output();
    // The first program holds both recording hotkeys: the second says so
    // once for each, maybe only after its project shows. Both messages are
    // answered before anything else.
    ASSERT_TRUE(AnswerMessages(d, *target, targetMessages, 2))
        << targetMessages.size() << " of the two messages about the hotkeys came";
    // A message answered may still be going away.
    std::vector<xdo::WindowId> targetWindows;
    for (kvtest::ProgramProgress progress(target->pid(), 20s, 3min);
         (targetWindows = xdo::visibleWindowsOf(d, target->pid())).size() > 1 && !progress.expired();)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(targetWindows.size(), 1u);
    ASSERT_TRUE(xdo::activate(d, targetWindows.front()));
    // The pasted rectangle shows 10 pixels right and below the copied one.
    const QPoint inside = screen(*there, 255, 205);
    const QRgb before = xdo::screenshot(d, folder / "clip_2_target.png").pixel(inside);
    bool pasted = false;
    for (int attempt = 0; attempt < 10 && !pasted; ++attempt) {
        // A click on the work area beside the movie puts the keys in the view.
        xdo::click(d, screen(*there, 600, 300));
        std::this_thread::sleep_for(300ms);
        xdo::key(d, "ctrl+v");
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (!pasted && std::chrono::steady_clock::now() < until) {
            pasted = xdo::screenshot(d, folder / "clip_3_pasted.png").pixel(inside) != before;
            if (!pasted)
                std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(pasted) << "nothing pasted; see clip_3_pasted.png; the clipboard offers "
                        << ClipboardTargets(d);

    // A picture copied by another program becomes a picture to place.
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(qRgb(20, 200, 40));
    const std::filesystem::path pngFile = folder / "pasted.png";
    ASSERT_TRUE(png.save(QString::fromStdString(pngFile.string())));
    {
        auto holder = LaunchedProgram::start(
            { "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", pngFile.string() },
            { { "DISPLAY", d } }, folder / "xclip_png.log");
        ASSERT_TRUE(holder);
        ASSERT_TRUE(WaitForTarget(d, "image/png"));
        const std::vector<xdo::WindowId> known = PasteIntoDialog(d, *target, targetWindows.front());
        ASSERT_FALSE(known.empty()) << "the picture is not pasted";
        const bool confirmed = ConfirmNextDialog(d, *target, known);
        xdo::screenshot(d, folder / "clip_4_picture_dialog.png");
        ASSERT_TRUE(confirmed) << "no picture dialog";
        ASSERT_TRUE(xdo::drag(d, screen(*there, 300, 100), screen(*there, 340, 130)));
        std::this_thread::sleep_for(500ms);
        xdo::screenshot(d, folder / "clip_4_picture.png");
    }

    // And a text becomes a text box to place.
    const std::filesystem::path textFile = folder / "pasted.txt";
    std::ofstream(textFile) << "Words from elsewhere";
    {
        auto holder = LaunchedProgram::start(
            { "xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", textFile.string() },
            { { "DISPLAY", d } }, folder / "xclip_text.log");
        ASSERT_TRUE(holder);
        ASSERT_TRUE(WaitForTarget(d, "UTF8_STRING"));
        const std::vector<xdo::WindowId> known = PasteIntoDialog(d, *target, targetWindows.front());
        ASSERT_FALSE(known.empty()) << "the text is not pasted";
        const bool asked = ConfirmNextDialog(d, *target, known);
        xdo::screenshot(d, folder / "clip_5_paste_text_to.png");
        ASSERT_TRUE(asked) << "no \"Paste text to:\" dialog";
        ASSERT_TRUE(ConfirmNextDialog(d, *target, known, QPoint(138, 25))) << "no text dialog";
        ASSERT_TRUE(xdo::drag(d, screen(*there, 150, 230), screen(*there, 330, 260)));
        std::this_thread::sleep_for(500ms);
        xdo::screenshot(d, folder / "clip_5_text.png");
    }

    const auto written = std::filesystem::last_write_time(second);
    std::this_thread::sleep_for(1100ms);
    ASSERT_TRUE(xdo::activate(d, targetWindows.front()));
    ASSERT_TRUE(xdo::key(d, "ctrl+s"));
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::filesystem::last_write_time(second) == written && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    ASSERT_NE(std::filesystem::last_write_time(second), written) << "not saved";
    for (GuiProgram* program : { target.get(), source.get() }) {
        const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, program->pid());
        if (windows.empty())
            continue;
        xdo::activate(d, windows.front());
        xdo::key(d, "alt+F4");
        // The source was not changed; a question would mean it was.
        EXPECT_TRUE(program->process().waitForExit(60s)) << program->process().output();
    }

    auto saved = LoadProject(second);
    ASSERT_TRUE(saved);
    const auto& objects = kv::projectObjectsOf(*saved)->Shapes().objects;
    const kv::SGroup* group = nullptr;
    const kv::SImage* picture = nullptr;
    const kv::SText* text = nullptr;
    for (const auto& object : objects) {
        group = group ? group : dynamic_cast<const kv::SGroup*>(object.get());
        picture = picture ? picture : dynamic_cast<const kv::SImage*>(object.get());
        text = text ? text : dynamic_cast<const kv::SText*>(object.get());
    }
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 2u);
    const kv::Shap& rect = *group->children.front();
    const kv::Shap& inner = *group->children.back();
    EXPECT_EQ((std::array { rect.x1, rect.y1, rect.x2, rect.y2 }), (std::array { 160, 130, 260, 210 }));
    // Pasted at the start of the other recording, each keeps its span.
    const int32_t pastedAt = int32_t(saved->start_time);
    EXPECT_EQ((std::array { group->startTime, group->endTime }), (std::array { pastedAt, pastedAt + 900 }));
    EXPECT_EQ((std::array { rect.startTime, rect.endTime }), (std::array { pastedAt, pastedAt + 900 }));
    EXPECT_EQ(
        (std::array { inner.startTime, inner.endTime }), (std::array { pastedAt + 300, pastedAt + 600 }));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::filesystem::path(picture->fileName).filename(), "DIB1000.bmp");
    EXPECT_TRUE(std::filesystem::exists(second.parent_path() / "DIB1000.bmp"));
    EXPECT_EQ((std::array { picture->x1, picture->y1, picture->x2, picture->y2 }),
        (std::array { 300, 100, 340, 130 }));
    ASSERT_NE(picture->item, nullptr);
    EXPECT_TRUE(picture->item->HasPicture());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Words from elsewhere");
}

} // namespace
