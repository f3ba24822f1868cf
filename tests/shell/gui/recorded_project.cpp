#include "recorded_project.h"

#include "capture/headless_recorder.h"
#include "platform/memory_grabber.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kvtest {

using namespace std::chrono_literals;

// A screen whose every pixel of the recorded area differs from its
// neighbours, so that any misplaced or scaled pixel shows.
uint32_t ScreenPixel(int x, int y)
{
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
        auto grabber = std::make_unique<kv::MemoryGrabber>(kv::ScreenFormat { { 640, 480 }, 32 }, order);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                grabber->screen().setPixel(x, y, ScreenPixel(x, y));
        return { std::move(grabber), {} };
    };
    services.openGdiGrabber = [open] { return open(kv::RowOrder::BottomUp); };
    services.openDxGrabber = [open] { return open(kv::RowOrder::TopDown); };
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
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (recorder.document.frame_count() + recorder.document.queue_pending() == 0
        && std::chrono::steady_clock::now() < end)
        recorder.pump(10ms);
    recorder.pump(300ms);
    EXPECT_TRUE(recorder.stopAndWait());
    return folder / "shown" / "shown.kvr";
}

QImage RecordedPicture()
{
    QImage recorded(kRecordedArea.width(), kRecordedArea.height(), QImage::Format_RGB32);
    for (int y = 0; y < recorded.height(); ++y)
        for (int x = 0; x < recorded.width(); ++x)
            recorded.setPixel(x, y, 0xFF000000 | ScreenPixel(kRecordedArea.left + x, kRecordedArea.top + y));
    return recorded;
}

} // namespace kvtest
