/*
 * Builds projects on disk, starts the program on a virtual display of its own, and drives it with
 * key presses and clicks while judging the result from screenshots. One pixel formula ties the
 * recording side to the checking side: it paints the screen that gets recorded, and later tells
 * for a pixel of a screenshot whether the recording still shows there. Coordinates come in two
 * kinds, recorded screen pixels and display pixels, joined by the point where the recorded area's
 * top left corner was found on the display. The waiting helpers poll up to a deadline and report
 * failure through their return value, so the calling test has to check it.
 */
#include "recorded_project.h"

#include "capture/headless_recorder.h"
#include "core/document/movie_fixture.h"
#include "objects/shap_kind_registry.h"
#include "platform/memory_grabber.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/kvr_fixture_files.h"
#include "support/sound_checks.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace kvtest {

using namespace std::chrono_literals;

std::filesystem::path SaveFixtureProject(const std::filesystem::path& folder, const std::string& name)
{
    // The fixture is loaded from the test data and then given a new folder and name, so that the
    // save writes a copy and leaves the fixture as it is. An empty path means that loading or
    // saving failed.
    kv::glimpser document;
    if (!document.load(fixtureDir() / "v21.kvr"))
        return {};
    // With an error code the call does not throw; whether the project could be written is decided
    // by the save below.
    std::error_code ec;
    std::filesystem::create_directories(folder / name, ec);
    document.folder = (folder / name).string();
    document.name = name;
    if (!document.save())
        return {};
    return folder / name / (name + ".kvr");
}

void WriteFixtureSounds(const std::filesystem::path& folder)
{
    for (const char* sound : { "demo.wav", "click.wav", "key.wav" })
        makeToneWav(folder / sound, 22050, 1, 16, 0.5);
}

std::string FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<kv::glimpser> LoadProject(const std::filesystem::path& path)
{
    // The objects factory is shared by the whole program and can only be read by replacing it, so
    // an empty one is set to get hold of the current one. It is put back before returning,
    // whatever the load gave, so that a test outside ProjectObjectsTest keeps its own setting.
    const auto previous = kv::setDocumentObjectsFactory({});
    kv::installProjectObjects();
    auto document = std::make_unique<kv::glimpser>();
    const bool loaded = document->load(path);
    kv::setDocumentObjectsFactory(previous);
    return loaded ? std::move(document) : nullptr;
}

ProjectObjectsTest::ProjectObjectsTest()
    : m_previous(kv::setDocumentObjectsFactory({}))
{
    // By now the initializer above has taken the earlier factory; installing first would lose it.
    // The destructor puts that factory back, but the registered kinds stay.
    kv::RegisterBuiltinShapKinds();
    kv::installProjectObjects();
}

ProjectObjectsTest::~ProjectObjectsTest()
{
    kv::setDocumentObjectsFactory(m_previous);
}

StartedProgram StartWithProject(const std::filesystem::path& folder, const std::filesystem::path& project,
    const std::map<std::string, std::string>& extraEnv)
{
    // The result owns both the display and the program. After a failure it carries the error text
    // together with whatever did start, so that a caller can still look at it.
    StartedProgram started;
    started.display = GuiDisplay::start(folder, "1280x800x24", &started.error);
    if (!started.display) {
        if (started.error.empty())
            started.error = "no display";
        return started;
    }
    // The display has to run first, because the program is told its name at the start.
    started.program
        = GuiProgram::start(started.display->name(), { KV_GUI_PROGRAM, project.string() }, folder, extraEnv);
    if (!started.program)
        started.error = "the program could not be started";
    else if (!xdo::waitForWindow(started.display->name(), "^Kelvaro", 60s))
        started.error = "no program window: " + started.program->process().output();
    return started;
}

std::string PathWithFakeOpener(const std::filesystem::path& folder, const std::filesystem::path& opened)
{
    // The folder returned in front of the search path makes a program started with it find this
    // script before the real xdg-open. The script writes its first argument into the opened file,
    // without a newline, so a test can compare the content directly.
    const std::filesystem::path bin = folder / "bin";
    std::filesystem::create_directories(bin);
    {
        // The inner block closes the file before anyone runs it: the text is then fully written,
        // and Linux refuses to execute a file still open for writing.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    // A newly written file has no execute permission, and the search would pass over it.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    return bin.string() + ":" + (path ? path : "/usr/bin:/bin");
}

// A screen whose every pixel of the recorded area differs from its
// neighbours, so that any misplaced or scaled pixel shows.
uint32_t ScreenPixel(int x, int y)
{
    // One step right adds 7 to red and 13 to green, one step down adds 3 to red and 11 to blue,
    // each modulo 256. At (100, 100) red is 1000 & 255 = 232, green 1300 & 255 = 20 and blue (1100
    // + 240) & 255 = 60. Red and green repeat after 256 columns; the x / 16 term then still shifts
    // blue by 128.
    const uint32_t r = uint32_t(x * 7 + y * 3) & 0xFF;
    const uint32_t g = uint32_t(x * 13) & 0xFF;
    const uint32_t b = uint32_t(y * 11 + (x / 16) * 40) & 0xFF;
    return r << 16 | g << 8 | b;
}

// Records a second of the in-memory screen into folder/shown/shown.kvr.
std::filesystem::path RecordProject(const std::filesystem::path& folder)
{
    kv::CaptureServices services;
    auto open = [](kv::RowOrder order) -> kv::GrabberOpenResult {
        auto grabber = std::make_unique<kv::MemoryGrabber>(
            kv::ScreenFormat { .size = { 640, 480 }, .palette = {} }, order);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                grabber->screen().setPixel(x, y, ScreenPixel(x, y));
        return { std::move(grabber), {} };
    };
    // Both ways of grabbing get the same picture, one with its rows bottom up and one top down, so
    // the recording does not depend on which of them the engine picks.
    services.openGdiGrabber = [open] { return open(kv::RowOrder::BottomUp); };
    services.openDxGrabber = [open] { return open(kv::RowOrder::TopDown); };
    // No cursor, hook library or sound recorder: a cursor drawn into the frames would break the
    // pixel comparison with ScreenPixel.
    services.openCursorSource = [] { return std::unique_ptr<kv::CursorSource>(); };
    services.hookLibrary.clear();
    services.makeSoundRecorder = nullptr;

    HeadlessRecorder recorder(std::move(services));
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = kRecordedArea;
    request.projectName = "shown";
    request.projectFolder = (folder / "shown").string();
    request.notifyWindow = recorder.window();
    std::filesystem::create_directories(request.projectFolder);
    recorder.document.SetCaptureOutputPaths(request.projectName, request.projectFolder);
    EXPECT_TRUE(recorder.engine->start(request));
    // The recorder works only while its messages are pumped, so the wait pumps instead of
    // sleeping. It goes on until a first frame is counted, for at most 20 s, and then records 300
    // ms more. A failed start or stop is noted as a test failure, yet the path is returned all the
    // same, so callers check that the file exists.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (recorder.framesSoFar() == 0 && std::chrono::steady_clock::now() < end)
        recorder.pump(10ms);
    recorder.pump(300ms);
    EXPECT_TRUE(recorder.stopAndWait());
    return folder / "shown" / "shown.kvr";
}

std::filesystem::path MakeLargeProject(const std::filesystem::path& folder, int frames)
{
    constexpr int w = 640, h = 480;
    const kv::Rect block { 4, 4, w - 4, h - 4 };
    kv::glimpser doc;
    doc.capture_rect = doc.canvas_rect = { 0, 0, w, h };
    doc.screen_rect = { 0, 0, 1280, 800 };
    doc.start_time = 1000;
    // Two plain pictures that differ in two small squares, packed once: the
    // frames show them in turn (a plain picture packs small, so that the
    // file stays a few megabytes).
    kv::SurfacePtr picture = solidPicture(w, h, 0x5080B0);
    addFrame(doc, doc.start_time, *picture, { { 0, 0, w, h } });
    std::vector<kv::PackedImage> packed;
    for (uint32_t colour : { 0xC04010u, 0x20A040u }) {
        // Each round repaints the same two squares, at (40, 30) and (580, 430), the second in the
        // complement of the first one's colour: 0xC04010 goes with 0x3FBFEF. Both lie inside the
        // block, so the packed part holds the whole difference.
        kv::surface_fill_rect(*picture, 40, 30, 16, 16, colour);
        kv::surface_fill_rect(*picture, w - 60, h - 50, 16, 16, ~colour & 0xFFFFFF);
        // The part is 632 by 472, the picture without its 4 pixel border, and its origin is the
        // block's corner. The frames below must therefore use the same block as their rectangle.
        kv::SurfacePtr part = kv::surface_alloc(block.width(), block.height(), 32, 0xFF0000, 0xFF00, 0xFF);
        kv::surface_blit(*part, 0, 0, *picture, block.left, block.top, block.width(), block.height());
        packed.push_back(kv::lossless_encode(*part, kv::PACK_LZO));
    }
    // Frame 0 is the full picture added above, so this starts at 1. Odd frames show the second
    // packed picture and even ones the first, 100 ms apart: with 50 frames the last is at 5900 and
    // the project ends at 6000.
    for (int k = 1; k < frames; ++k) {
        auto frame = std::make_unique<kv::rect_item>();
        frame->time = doc.start_time + 100 * uint32_t(k);
        frame->count = 1;
        frame->kinds[0] = kv::BLOCK_PACKED;
        frame->rects[0] = block;
        frame->data[0] = packed[size_t(k % 2)];
        doc.frames.push_back(std::move(frame));
    }
    doc.end_time = doc.start_time + 100 * uint32_t(frames);
    doc.folder = (folder / "large").string();
    doc.name = "large";
    std::filesystem::create_directories(doc.folder);
    EXPECT_TRUE(doc.save());
    return doc.file_path();
}

QImage RecordedPicture()
{
    QImage recorded(kRecordedArea.width(), kRecordedArea.height(), QImage::Format_RGB32);
    // The picture starts at the area's corner, not at the screen's, hence the offset. The top byte
    // is set because Format_RGB32 expects 0xFF there.
    for (int y = 0; y < recorded.height(); ++y)
        for (int x = 0; x < recorded.width(); ++x)
            recorded.setPixel(x, y, 0xFF000000 | ScreenPixel(kRecordedArea.left + x, kRecordedArea.top + y));
    return recorded;
}

QRect ChangedRecordedBox(const QImage& shot, QPoint at)
{
    // The box is in recorded screen pixels and stays empty when nothing differs or the shot is
    // null. The shot must have 32 bits per pixel, as its rows are read as QRgb, and at must not be
    // negative, since only the right and bottom edges are clipped.
    QRect box;
    for (int y = 0; y < kRecordedArea.height() && at.y() + y < shot.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shot.constScanLine(at.y() + y));
        for (int x = 0; x < kRecordedArea.width() && at.x() + x < shot.width(); ++x)
            if ((row[at.x() + x] ^ ScreenPixel(kRecordedArea.left + x, kRecordedArea.top + y)) & 0xFFFFFF)
                box |= QRect(x + kRecordedArea.left, y + kRecordedArea.top, 1, 1);
    }
    return box;
}

std::string CloseCleanly(const std::string& display, GuiProgram& program)
{
    // The key goes to the active window, so the caller activates the main window first. A dialog
    // that keeps the program open ends in the time-out below.
    if (!xdo::key(display, "alt+F4"))
        return "Alt+F4 could not be sent";
    const std::optional<int> code = program.process().waitForExit(60s);
    if (!code)
        return "still running after its window was closed";
    if (*code != 0)
        return "ended with code " + std::to_string(*code) + ": " + program.process().output();
    return {};
}

std::optional<QPoint> WaitForRecordingShown(
    const std::string& display, int pid, const QImage& picture, const std::filesystem::path& saveAs)
{
    std::optional<QPoint> at;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!at && std::chrono::steady_clock::now() < deadline) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display, pid);
        // A second window means that something covers the project, and the last one listed is
        // taken for it. With a single window nothing is clicked, so the project itself gets no
        // stray click.
        if (shown.size() >= 2)
            xdo::click(display, xdo::geometry(display, shown.back()).center()); // the splash
        const QImage shot = xdo::screenshot(display, saveAs).convertToFormat(QImage::Format_RGB32);
        if (!shot.isNull())
            at = findPicture(shot, picture);
        if (!at)
            std::this_thread::sleep_for(500ms);
    }
    return at;
}

OpenedRecording OpenRecording(
    const std::filesystem::path& projects, const std::filesystem::path& folder, const std::string& shot)
{
    // Each stage that fails fills error and returns at once with what exists so far; an empty
    // error means that project, started and at are all usable.
    OpenedRecording opened;
    opened.project = RecordProject(projects);
    if (!std::filesystem::exists(opened.project)) {
        opened.error = "the recording wrote no project";
        return opened;
    }
    opened.started = StartWithProject(folder, opened.project);
    if (!opened.started) {
        opened.error = opened.started.error;
        return opened;
    }
    GuiProgram& program = *opened.started.program;
    opened.at = WaitForRecordingShown(
        opened.started.display->name(), program.pid(), RecordedPicture(), folder / shot);
    if (!opened.at)
        opened.error = "the project does not show; see " + shot + "\n" + program.process().output();
    return opened;
}

std::string WaitForRecordedBox(const std::string& display, QPoint at, const std::filesystem::path& saveAs,
    const std::function<bool(const QRect&)>& expect, const std::function<void()>& retry)
{
    QRect box;
    const auto until = std::chrono::steady_clock::now() + 30s;
    auto nextRetry = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        // The expectation also sees an empty box, when nothing has changed yet, so it has to
        // reject that itself unless it is what the test waits for.
        box = ChangedRecordedBox(xdo::screenshot(display, saveAs).convertToFormat(QImage::Format_RGB32), at);
        if (expect(box))
            return {};
        // The first retry comes after 3 s and later ones at least 3 s apart. The first action may
        // merely be slow, so retry has to be something that does no harm when done twice.
        if (retry && std::chrono::steady_clock::now() > nextRetry) {
            retry();
            nextRetry = std::chrono::steady_clock::now() + 3s;
        }
        std::this_thread::sleep_for(200ms);
    }
    if (box.isEmpty())
        return saveAs.filename().string() + ": nothing changed";
    return saveAs.filename().string() + ": changed box (" + std::to_string(box.left()) + ", "
        + std::to_string(box.top()) + ")-(" + std::to_string(box.right()) + ", "
        + std::to_string(box.bottom()) + ")";
}

std::string DrawRectangleWithTool(
    const std::string& display, QPoint at, const QRect& box, const std::filesystem::path& saveAs)
{
    const QPoint middle = box.center();
    // From recorded to display pixels: with the area starting at x 100 and found at x 40 on the
    // display, a middle at x 220 is looked for at x 160.
    const QPoint onScreen = at + middle - QPoint(kRecordedArea.left, kRecordedArea.top);
    // Only the middle pixel is judged. It must still show the recording when this function is
    // called, or an earlier change there would pass for the new rectangle.
    auto filled = [&] {
        const QImage shot = xdo::screenshot(display, saveAs).convertToFormat(QImage::Format_RGB32);
        return !shot.isNull() && shot.rect().contains(onScreen)
            && ((shot.pixel(onScreen) ^ ScreenPixel(middle.x(), middle.y())) & 0xFFFFFF) != 0;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The tool is chosen anew for each attempt, as a key or drag sent while the program is not
        // ready may be lost.
        xdo::key(display, "ctrl+4");
        std::this_thread::sleep_for(300ms);
        xdo::drag(display, at + box.topLeft() - QPoint(kRecordedArea.left, kRecordedArea.top),
            at + box.bottomRight() - QPoint(kRecordedArea.left, kRecordedArea.top));
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            if (filled())
                return {};
            std::this_thread::sleep_for(200ms);
        }
    }
    return saveAs.filename().string() + ": no rectangle drawn";
}

bool SaveWithCtrlS(const std::string& display, const std::filesystem::path& project)
{
    // The project must exist already, since last_write_time throws for a missing file.
    const auto written = std::filesystem::last_write_time(project);
    std::this_thread::sleep_for(1100ms); // a new write time is a later second
    if (!xdo::key(display, "ctrl+s"))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (
        std::filesystem::last_write_time(project) == written && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    // The loop ends on a new time or at the deadline; comparing once more tells the two apart.
    return std::filesystem::last_write_time(project) != written;
}

std::optional<xdo::WindowId> PressUntilWindow(
    const std::string& display, int pid, const std::string& key, const std::string& title)
{
    return PressUntilWindow(display, pid, std::vector<std::string> { key }, title);
}

std::optional<xdo::WindowId> PressUntilWindow(
    const std::string& display, int pid, const std::vector<std::string>& keys, const std::string& title)
{
    std::optional<xdo::WindowId> window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!window && std::chrono::steady_clock::now() < deadline) {
        // The window may have come since the last look: a click meant for
        // a message in the way would land in it.
        if ((window = xdo::waitForWindow(display, title, std::chrono::milliseconds(0))))
            break;
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display, pid);
        // With two or more windows the last is taken for a message in the way and clicked. With
        // one, the click goes to the empty end of the toolbar, which gives the program the focus
        // without triggering a command.
        if (shown.size() >= 2) {
            xdo::click(display, xdo::geometry(display, shown.back()).center());
        } else if (shown.size() == 1) {
            const QRect box = xdo::geometry(display, shown.front());
            xdo::click(display, QPoint(box.right() - 60, box.top() + 38));
        }
        if (!shown.empty()) {
            // The keys go to the first window in the order given, so a menu and then its entry can
            // be reached, such as alt+e followed by l.
            xdo::activate(display, shown.front());
            for (const std::string& key : keys)
                xdo::key(display, key);
        }
        // A busy machine can take seconds to show it: pressing again too
        // soon would act in it.
        window = xdo::waitForWindow(display, title, std::chrono::seconds(5));
    }
    return window;
}

int StatusPaneColumns(
    const std::string& display, xdo::WindowId main, const std::filesystem::path& saveAs, bool shows)
{
    // More than 60 inked columns count as text. The wait ends once that agrees with shows: with
    // shows false, 45 columns end it at once, while 61 keep it waiting up to 30 s. The last count
    // is returned either way, so the caller compares it with 60 itself.
    int columns = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // The place is taken anew on each pass, so the pane is still found if the window moves or
        // changes size. For a window with left 0 and bottom 799 it covers columns 4 to 315 and
        // rows 779 to 796.
        const QRect at = xdo::geometry(display, main);
        const QRect pane(at.left() + 4, at.bottom() - 20, 312, 18);
        const QImage shot = xdo::screenshot(display, saveAs).convertToFormat(QImage::Format_RGB32);
        columns = inkedColumns(shot, pane);
        if ((columns > 60) == shows)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return columns;
}

} // namespace kvtest
