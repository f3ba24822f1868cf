/*
 * Times both grabbers through an engine of its own and picks one. TestGrabbers passes the figures
 * of MeasureGrabbers to ChooseGrabber and turns an exception into a log line and an empty result.
 */
#include "dialogs/capture/grabber_speed.h"

#include "core/util/msglog.h"

#include <algorithm>
#include <exception>

namespace kv {

namespace {

constexpr int kGrabs = 20;

// The test saves nothing and has nobody to tell.
class SilentOwner : public RecordingOwner {
public:
    void showCaptureMessage(const std::string& text) override
    {
        msglog_add("grabber speed test: %s\n", text.c_str());
    }
    void soundRecorded(glimpser&, const std::string&, uint32_t, uint32_t) override { }
};

} // namespace

GrabberChoice ChooseGrabber(const GrabberSpeeds& speeds)
{
    if (!speeds.directOpened)
        return { kGrabberGdi, false };
    GrabberChoice choice;
    choice.button = speeds.gdiOpened && speeds.gdiTotal < speeds.directTotal ? kGrabberGdi : kGrabberDirect;
    // 3/20 is the 15 % limit in whole numbers: a total of 400 ms gives 60, so a slowest grab of 61
    // ms warns and one of 60 does not.
    choice.freezeWarning = speeds.directTotal * 3 / 20 < speeds.directLongest;
    return choice;
}

GrabberSpeeds MeasureGrabbers(const CaptureServices& services)
{
    GrabberSpeeds speeds;
    // A copy, so that dropping the hook library and sound recorder leaves the caller's services as
    // they were.
    CaptureServices quiet = services;
    quiet.hookLibrary.clear();
    quiet.makeSoundRecorder = nullptr;
    CaptureClock& clock = *quiet.clock;
    glimpser document;
    SilentOwner owner;
    CaptureEngine engine(document, owner, quiet);
    engine.skipUndrawnFrames = false; // every grab is timed, drawn on or not
    auto run = [&](uint32_t* longest) {
        engine.pacing = false;
        const uint32_t start = clock.tick();
        for (int i = 0; i < kGrabs; ++i) {
            const uint32_t t = clock.tick();
            engine.screen_shot_dx_step_one();
            engine.screen_shot_dx_step_two();
            if (longest)
                *longest = std::max(*longest, clock.tick() - t);
        }
        // Taken before close_shot, so closing is not timed.
        const uint32_t total = clock.tick() - start;
        engine.pacing = true;
        // Set only around close_shot and cleared again, so that the second grabber's run does not
        // start with it set.
        engine.abandon = true;
        engine.close_shot();
        engine.abandon = false;
        return total;
    };
    speeds.directOpened = engine.init_shot_dx(0, std::nullopt, 0) == CAPTURE_OK;
    // GDI needs no timing here: ChooseGrabber picks it without looking at its figures.
    if (!speeds.directOpened)
        return speeds;
    speeds.directTotal = run(&speeds.directLongest);
    speeds.gdiOpened = engine.init_shot_gdi(0, std::nullopt) == CAPTURE_OK;
    if (speeds.gdiOpened)
        speeds.gdiTotal = run(nullptr);
    return speeds;
}

std::optional<GrabberChoice> TestGrabbers(const CaptureServices& services)
{
    try {
        return ChooseGrabber(MeasureGrabbers(services));
    } catch (const std::exception& e) {
        msglog_add("grabber speed test: %s\n", e.what());
        return std::nullopt;
    }
}

} // namespace kv
