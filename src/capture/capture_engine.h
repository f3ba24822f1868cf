// CaptureEngine: records an area of the screen as timed frames into the
// project document.
//
// A recording runs on its own thread (captureProc): it opens one of two
// grabbers (the "GDI" role, plain XGetImage with bottom-up buffers and
// 24-bit blocks; the "DirectDraw" role, MIT-SHM at the screen's depth,
// optionally comparing half- or quarter-size pictures), starts the
// compression thread, the cursor track, the input hook and, when asked, the
// microphone; then repeats three steps until stopped: wait for the next frame
// time and grab (step one), compare with the previous grab (step two), copy
// the changed rectangles into a frame on the document's capture queue (step
// three). When the grabber can tell what was drawn, step two compares only
// there, and when nothing was drawn in the area since the last grab, steps
// one and two skip the grab and the comparison and the frame is the "no
// change" one, as for two equal grabs. The teardown stops the microphone, unloads the hook,
// waits until every frame is packed, saves the project and frees the recording.
//
// Times are the tick count minus the pause offset (the sum of all pauses so
// far); the document's start time is the plain tick count at set-up.
//
// Threads: start/stop/pause/resume/wait, the hook messages and
// deliverReports come from the owner's thread; the steps and the set-up and
// teardown run on the capture thread (or on the caller's thread, for the speed
// test and for tests). The capture thread never waits for the owner's thread:
// what it has to tell (texts for the user, message boxes asked for on it, the
// save's outcome) is queued and announced by posting (recording_owner.h), so
// the owner may join it at any time.
#pragma once

#include "capture/capture_clock.h"
#include "capture/compression_thread.h"
#include "capture/frame_diff.h"
#include "capture/recording_owner.h"
#include "capture/sound/sound_recorder.h"
#include "core/document/glimpser.h"
#include "platform/cancellation.h"
#include "platform/cursor_source.h"
#include "platform/grabber.h"
#include "platform/hook_library.h"
#include "platform/message_bus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QThread;

namespace kv {

// Results of the set-up operations.
enum CaptureSetupResult : int {
    CAPTURE_OK = 6,
    // init_shot_gdi
    GDI_NO_SCREEN = 1,
    GDI_NO_BUFFER = 2,
    GDI_NO_SECOND_BUFFER = 3,
    GDI_NO_COMPRESSOR = 7,
    // init_shot_dx
    DX_NO_SCREEN = 1,
    DX_NO_BUFFER = 5,
    DX_NO_SECOND_BUFFER = 10,
    DX_NO_COMPRESSOR = 8,
    DX_NO_SCALED_BUFFERS = 18,
};

struct SoundFormat {
    int source = 1; // SoundRecorder::Source
    int channels = 1;
    int samplesPerSec = 22050;
    int bitsPerSample = 16;
};

// What a recording is made with; the defaults are the real screen, clock,
// pointer, input hook and microphone.
struct CaptureServices {
    std::function<GrabberOpenResult()> openGdiGrabber = [] { return openX11ImageGrabber(); };
    std::function<GrabberOpenResult()> openDxGrabber = [] { return openX11ShmGrabber(); };
    // Where set, the "DirectDraw" role opens through this instead: a screen
    // that may keep the set-up waiting (a desktop that asks its user what to
    // share) stops waiting when the recording's stop cancels it.
    std::function<GrabberOpenResult(const Cancellation&)> openDxGrabberUntil;
    // The pointer; null means no pointer is sampled.
    std::function<std::unique_ptr<CursorSource>()> openCursorSource = [] { return openX11CursorSource({}); };
    CaptureClock* clock = &systemCaptureClock();
    // The input hook library; empty means recording without input events.
    std::filesystem::path hookLibrary = HookLibrary::defaultPath();
    std::function<std::unique_ptr<SoundRecorder>()> makeSoundRecorder
        = [] { return std::make_unique<SoundRecorder>(); };
};

// A recording to make (the main frame's part of captureProc's input).
struct CaptureRequest {
    enum Mode { kWindow = 2, kArea = 3, kFullScreen = 4 };
    int mode = kFullScreen;
    std::function<std::optional<Rect>()> windowRect; // mode 2: the target window's frame, none when gone
    Rect area; // mode 3
    std::string projectName;
    std::string projectFolder;
    // 0: DirectDraw role, else GDI; 1: GDI, else DirectDraw; 2 and 3:
    // DirectDraw role at quarter and half scale, else GDI.
    int captureType = 0;
    bool cursorShadowWasOn = false; // sets bit 0 of the document's record flags
    WindowId notifyWindow = 0; // gets the hook messages and WM_KV_RECORDDONE
};

class CaptureEngine {
public:
    // Consecutive failed grabs after which a recording ends with what it has.
    static constexpr int kMaxFailedGrabs = 10;

    CaptureEngine(glimpser& document, RecordingOwner& owner, CaptureServices services = {});
    ~CaptureEngine(); // stops a running recording and joins its thread
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Settings read at set-up.
    uint32_t frameInterval = 100; // ms; 1000 / capture rate
    bool pacing = true; // step one waits for the frame interval
    // Step one skips the grab when the grabber reports nothing drawn in the
    // area since the last one; off for timing the grabs themselves.
    bool skipUndrawnFrames = true;
    // Drawing the server does not report (straight to the screen, video
    // overlays) still reaches the recording: the whole area is grabbed and
    // compared at least this often (ms of recording clock).
    static constexpr uint32_t kWholeCompareMs = 2000;
    // The teardown saves neither sound nor project; may be set while the
    // recording runs, before stop().
    std::atomic<bool> abandon { false };
    bool recordSound = false;
    SoundFormat soundFormat;

    // Starts captureProc on a new thread. False when a recording runs or the
    // thread cannot be made.
    bool start(CaptureRequest request);
    // Sets the stop flag (resuming a paused recording first) and waits at
    // most timeout until the capture loop has left; true when it has. The
    // teardown then goes on on the capture thread: wait() for it. A set-up
    // still waiting for its screen (a desktop that asks its user what to
    // share) stops waiting, and the recording ends without a frame.
    bool stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the capture thread has ended (teardown and save included),
    // then delivers what it left to tell.
    void wait();
    // Passes the texts and the save outcome queued by the capture thread to
    // the owner, on the calling (owner's) thread.
    void deliverReports();
    bool busy() const { return m_busy; }
    // The recording's screen gave its first picture (the grabber opened):
    // from then on frames are taken. Set once per start(), which posts
    // WM_KV_CAPTURESTARTED to the request's window at that moment.
    bool started() const { return m_started; }
    // The user declined to share the screen (cancelled the desktop's
    // chooser): the recording ended without a frame and without a message.
    bool declined() const { return m_declined; }
    // The capture thread has posted its end (WM_KV_RECORDDONE): wait()
    // returns at once.
    bool ended() const { return m_ended; }

    // Pause and resume: while paused no frame is taken, the microphone is
    // paused and input messages are ignored; the pause's length is added to
    // the pause offset at resume. Each gives the moment it acted on the
    // frames' clock: no frame is timed after a pause's moment, and frames
    // after a resume are timed from its moment on.
    uint32_t pause();
    uint32_t resume();
    bool paused() const { return m_paused; }
    // The moment of the first stop request on the frames' clock: no frame is
    // timed after it.
    uint32_t stopTick() const { return m_stopTick; }
    uint32_t pauseOffset() const { return m_pauseOffset; }

    // The owner passes each message of the input hook (WM_KV_HOOKMOUSE,
    // WM_KV_HOOKKEY) here; ignored while paused or when not recording. Safe
    // while the capture thread sets up or tears down.
    void handleHookMessage(const Message& message);

    // The engine's steps, for captureProc and the grabber speed test.
    int init_shot_gdi(WindowId notifyWindow, std::optional<Rect> area);
    int init_shot_dx(WindowId notifyWindow, std::optional<Rect> area, int scale);
    // False when the recording is to end: the stop flag, or a screen that
    // kept failing (then failed() is true).
    bool screen_shot_dx_step_one();
    void screen_shot_dx_step_two();
    void screen_shot_dx_step_three();
    // The teardown of whichever grabber is open.
    void close_shot();
    // The thread procedure; returns 0. Run by start() on the capture thread,
    // which then posts WM_KV_RECORDDONE to the request's window.
    int captureProc(const CaptureRequest& request);

    // A frame sample of the pointer at (x, y) with the shape handle seen now
    // (or, without one, the one the last hook message reported).
    void SampleCursor(int32_t x, int32_t y, uint64_t currentHandle = 0);
    // An input event reported by the hook: the handle becomes the last
    // reported one; codes other than 0 become a sample at time − pause offset.
    void RecordInputEvent(uint64_t handle, int32_t x, int32_t y, uint8_t code, uint32_t time);

    // State for the speed test and tests.
    int grabMode() const { return m_grabMode; } // 1 GDI role, 0 DirectDraw role
    int scale() const { return m_scale; }
    const ScreenFormat& screenFormat() const { return m_format; }
    const Rect& captureRect() const { return m_captureRect; }
    const FrameDiff& frameDiff() const { return m_diff; }
    bool failed() const { return m_failed; }
    uint32_t currentTime() const { return m_currentTime; }

private:
    int setUp(WindowId notifyWindow, std::optional<Rect> area, bool gdi, int scale);
    int openGrabber(int captureType, WindowId notifyWindow, const Rect& area, int* opened);
    void startSideServices(WindowId notifyWindow);
    void freeGrabber();
    uint32_t now() { return m_clock.tick() - m_pauseOffset; }
    bool waitWhilePaused();
    // A text for the user, and the save's outcome: told at once on the
    // owner's thread, queued and announced on the capture thread.
    void tell(std::string text);
    void tellSaved(bool saved);
    struct Report {
        std::optional<std::string> text;
        bool saved = false;
    };
    void report(Report r);

    glimpser& m_doc;
    RecordingOwner& m_owner;
    CaptureServices m_services;
    CaptureClock& m_clock;

    // The open grabber and its buffers.
    std::unique_ptr<ScreenGrabber> m_grabber;
    std::unique_ptr<PixelBuffer> m_current, m_previous; // compared pictures
    std::unique_ptr<PixelBuffer> m_full; // scaled grabs: the full-size picture
    int m_grabMode = 1;
    int m_scale = 0;
    ScreenFormat m_format;
    Rect m_captureRect;
    FrameDiff m_diff;
    std::vector<uint8_t> m_blockRows; // blocks gathered for packing, kept between frames

    CompressionThread m_compressor;
    // The pointer and the hook are set up and torn down by the capture
    // thread and read by the owner's hook-message handler: changed under
    // m_inputLock, read under it off the capture thread.
    std::mutex m_inputLock;
    std::unique_ptr<CursorSource> m_cursor;
    HookLibrary m_hook;
    bool m_hookLoaded = false;
    // Written by the capture thread, paused and resumed by the owner's
    // thread: changed and used off the capture thread under m_stateLock.
    std::unique_ptr<SoundRecorder> m_recorder;
    bool m_soundStarted = false;
    bool m_saved = false; // the last teardown saved the project

    std::atomic<bool> m_capturing { false };
    bool m_firstStep = false;
    bool m_unchanged = false; // step one found nothing drawn since the last grab
    bool m_wholeNext = false; // the next grabbed picture is taken whole, not compared
    Rect m_drawn; // where the last two grabs may differ (screen coordinates)
    Rect m_drawnDuringGrab; // drawn between the last grab's request and its end
    uint32_t m_lastWholeCompare = 0; // time of the last frame compared over the whole area
    uint32_t m_lastFrameTime = 0;
    uint32_t m_currentTime = 0;
    bool m_failed = false;
    std::string m_failure;
    int m_failedGrabs = 0;
    // The time of the frame at which the screen ended, where it did: the
    // movie ends there, however long the grabber took to tell why.
    std::optional<uint32_t> m_screenEndedAt;

    // Shared with the owner's thread.
    std::atomic<uint32_t> m_pauseOffset { 0 };
    std::atomic<uint64_t> m_lastReportedCursor { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_busy { false };
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_declined { false };
    std::atomic<bool> m_ended { false };
    // Cancelled by stop(): ends the set-up's waits for its screen. Made anew
    // by start(), under m_stateLock.
    std::shared_ptr<Cancellation> m_cancel = std::make_shared<Cancellation>();
    // The capture thread while its set-up may wait in an event loop (for the
    // desktop's portal); stop() ends those waits.
    std::mutex m_setUpLock;
    QThread* m_setUpThread = nullptr;
    std::atomic<bool> m_paused { false };
    uint32_t m_pauseStart = 0;
    std::atomic<uint32_t> m_stopTick { 0 };
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::thread m_thread;
    WindowId m_notifyWindow = 0; // the running request's window (capture thread)

    std::mutex m_reportLock;
    std::vector<Report> m_reports;
};

} // namespace kv
