#include "capture/capture_engine.h"

#include "capture/capture_blocks.h"
#include "capture/capture_setup.h"
#include "capture/grab_error_log.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <system_error>

namespace kv {
namespace {

// Set on a thread that start() made: whoever started the recording is on
// another thread, to be told by posting.
thread_local bool t_onCaptureThread = false;

std::string formatResult(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

CaptureEngine::CaptureEngine(glimpser& document, RecordingOwner& owner, CaptureServices services)
    : m_doc(document)
    , m_owner(owner)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : systemCaptureClock())
    , m_hook(m_services.hookLibrary)
{
}

CaptureEngine::~CaptureEngine()
{
    if (m_thread.joinable()) {
        stop();
        m_thread.join();
    }
    m_doc.track.setCursorLookup({});
    deliverReports();
}

// ---- set-up -------------------------------------------------------------

int CaptureEngine::init_shot_gdi(WindowId notifyWindow, std::optional<Rect> area)
{
    return setUp(notifyWindow, area, true, 0);
}

int CaptureEngine::init_shot_dx(WindowId notifyWindow, std::optional<Rect> area, int scale)
{
    return setUp(notifyWindow, area, false, scale);
}

int CaptureEngine::setUp(WindowId notifyWindow, std::optional<Rect> area, bool gdi, int scale)
{
    freeGrabber();
    m_failed = false;
    m_failure.clear();
    m_failedGrabs = 0;
    m_grabMode = gdi ? 1 : 0;
    m_scale = gdi ? 0 : scale;

    GrabberOpenResult opened;
    if (gdi)
        opened = m_services.openGdiGrabber();
    else if (m_services.openDxGrabberUntil) {
        std::shared_ptr<Cancellation> cancel;
        {
            std::lock_guard guard(m_stateLock);
            cancel = m_cancel;
        }
        opened = m_services.openDxGrabberUntil(*cancel);
    } else {
        opened = m_services.openDxGrabber();
    }
    if (!opened.grabber) {
        msglog_add("%s: %s\n", gdi ? "init_shot_gdi" : "init_shot_dx", opened.error.c_str());
        if (opened.declined)
            m_declined = true;
        return gdi ? GDI_NO_SCREEN : DX_NO_SCREEN;
    }
    m_grabber = std::move(opened.grabber);
    m_format = m_grabber->format();
    m_captureRect = clampCaptureRect(area, m_format.size);
    const Size size = m_captureRect.size();
    const int noBuffer = gdi ? GDI_NO_BUFFER : DX_NO_BUFFER;
    if (m_captureRect.isEmpty()) {
        freeGrabber();
        return noBuffer;
    }

    // Reduced pictures only pay off for an area larger than an eighth of the
    // screen.
    const int64_t screenArea = int64_t(m_format.size.cx) * m_format.size.cy;
    if ((m_scale == 2 || m_scale == 4) && int64_t(size.cx) * size.cy > screenArea / 8) {
        const Size reduced = ScreenGrabber::scaledSize(size, m_scale);
        m_full = m_grabber->createBuffer(size);
        if (!m_full || reduced.cx <= 0 || reduced.cy <= 0) {
            freeGrabber();
            return DX_NO_SCALED_BUFFERS;
        }
        m_current = std::make_unique<PixelBuffer>(reduced, m_format.bitsPerPixel, RowOrder::TopDown);
        m_previous = std::make_unique<PixelBuffer>(reduced, m_format.bitsPerPixel, RowOrder::TopDown);
    } else {
        m_scale = 0;
        m_current = m_grabber->createBuffer(size);
        if (!m_current) {
            freeGrabber();
            return noBuffer;
        }
        m_previous = m_grabber->createBuffer(size);
        if (!m_previous) {
            freeGrabber();
            return gdi ? GDI_NO_SECOND_BUFFER : DX_NO_SECOND_BUFFER;
        }
    }
    // The buffers are left as they are: the first picture is a frame of the
    // whole area without a comparison, so nothing needs to differ from it,
    // and each buffer's pages are first touched by a grab rather than by a
    // fill of the whole screen at the start.
    m_wholeNext = true;

    m_doc.rect_list_remove_all();
    m_doc.capture_rect = m_captureRect;
    m_doc.canvas_rect = m_captureRect;
    m_doc.record_flags = 0;
    m_doc.screen_rect = { 0, 0, m_format.size.cx, m_format.size.cy };

    m_diff.setupCapture(m_captureRect, m_scale, m_current->rowOrder(), m_format.colourBits());
    m_lastFrameTime = m_currentTime = m_clock.tick();
    m_firstStep = false;
    m_screenEndedAt.reset();
    m_unchanged = false;
    m_drawn = m_drawnDuringGrab = {};
    m_lastWholeCompare = m_currentTime - kWholeCompareMs; // the first frame is whole

    if (!m_compressor.start(m_doc)) {
        freeGrabber();
        return gdi ? GDI_NO_COMPRESSOR : DX_NO_COMPRESSOR;
    }
    startSideServices(notifyWindow);
    m_capturing = true;
    return CAPTURE_OK;
}

void CaptureEngine::startSideServices(WindowId notifyWindow)
{
    m_doc.track.init();
    std::unique_ptr<CursorSource> cursor
        = m_services.openCursorSource ? m_services.openCursorSource() : nullptr;
    {
        std::lock_guard guard(m_inputLock);
        m_cursor = std::move(cursor);
        m_hookLoaded = false;
    }
    m_doc.track.setCursorLookup([this](CursorHandle h) -> std::optional<CursorImage> {
        return m_cursor ? m_cursor->image(h) : std::nullopt;
    });
    m_lastReportedCursor = 0;

    if (!m_services.hookLibrary.empty()) {
        const int loaded = m_hook.load(notifyWindow);
        if (loaded == HookLibrary::kHookLoaded) {
            std::lock_guard guard(m_inputLock);
            m_hookLoaded = true;
        } else if (loaded != HookLibrary::kHookNoGlobalInput) { // the wizard told of that one
            tell("Can't load \"" + m_services.hookLibrary.filename().string() + "\"");
        }
    }

    m_pauseOffset = 0;
    m_doc.start_time = m_clock.tick();

    m_soundStarted = false;
    m_doc.sound_file.clear();
    if (recordSound) {
        const std::string file = nextSoundFileName(m_doc.folder, m_doc.name);
        std::unique_ptr<SoundRecorder> recorder
            = m_services.makeSoundRecorder ? m_services.makeSoundRecorder() : nullptr;
        if (recorder
            && recorder->Start(soundFormat.source, soundFormat.channels, soundFormat.samplesPerSec,
                soundFormat.bitsPerSample)) {
            m_doc.sound_file = file;
            m_soundStarted = true;
            // The owner may have paused while the device opened.
            std::lock_guard guard(m_stateLock);
            if (m_paused)
                recorder->Pause();
            m_recorder = std::move(recorder);
        } else {
            // Recording goes on without narration rather than with an empty one.
            tell("The microphone could not be opened: "
                + (recorder ? recorder->GetErrorText() : std::string("no recorder")));
        }
    }
}

void CaptureEngine::freeGrabber()
{
    m_current.reset();
    m_previous.reset();
    m_full.reset();
    m_grabber.reset();
    m_blockRows = {};
}

// ---- steps --------------------------------------------------------------

bool CaptureEngine::waitWhilePaused()
{
    std::unique_lock guard(m_stateLock);
    m_stateChanged.wait(guard, [this] { return !m_paused || m_stop; });
    return !m_stop;
}

bool CaptureEngine::screen_shot_dx_step_one()
{
    if (!m_grabber)
        return false;
    // The first frame is the screen as the recording starts: a screen that
    // ends or fails within the first interval still leaves the picture it
    // had. Each later frame is due once more than the frame interval has
    // passed; the thread sleeps until then, and a stop or a pause wakes it
    // at once.
    bool first = false;
    if (!m_firstStep) {
        std::lock_guard guard(m_stateLock);
        if (m_stop)
            return false;
        m_currentTime = m_lastFrameTime = now();
        m_firstStep = first = true;
    }
    while (pacing && !first) {
        if (m_stop)
            return false;
        if (m_paused && !waitWhilePaused())
            return false;
        const uint32_t elapsed = now() - m_lastFrameTime;
        const uint32_t due = frameInterval + 1;
        {
            std::unique_lock guard(m_stateLock);
            m_clock.sleepUnlessWoken(elapsed < due ? due - elapsed : 1, m_stateChanged, guard,
                [this] { return m_stop || m_paused; });
            // The frame's time is read under the lock that pause and stop
            // take, so no frame is timed after the moment either acted.
            if (m_stop)
                return false;
            if (m_paused)
                continue;
            m_currentTime = now();
        }
        if (m_currentTime - m_lastFrameTime > frameInterval) {
            m_lastFrameTime = m_currentTime;
            break;
        }
    }

    // Nothing drawn in the area since the last grab: this frame is the last
    // one again, so it is neither grabbed nor compared. The pointer is still
    // sampled. What is drawn while the screen is read may or may not be in
    // the picture: it is asked for again right after the grab and compared
    // in this frame and the next.
    Rect drawn = m_captureRect;
    if (!skipUndrawnFrames || m_currentTime - m_lastWholeCompare >= kWholeCompareMs) {
        m_lastWholeCompare = m_currentTime;
        if (skipUndrawnFrames)
            m_grabber->drawnSince(m_captureRect); // what it reported is in this grab
    } else {
        drawn = m_grabber->drawnSince(m_captureRect).united(m_drawnDuringGrab);
    }
    m_unchanged = drawn.isEmpty();
    while (!m_unchanged) {
        std::swap(m_current, m_previous);
        const uint32_t grabbedAt = m_clock.tick();
        const GrabResult grabbed = m_scale
            ? m_grabber->grabScaled(m_captureRect, m_scale, *m_full, *m_current)
            : m_grabber->grab(m_captureRect, *m_current);
        if (grabbed) {
            m_failedGrabs = 0;
            m_drawnDuringGrab = skipUndrawnFrames ? m_grabber->drawnSince(m_captureRect) : Rect {};
            m_drawn = drawn.united(m_drawnDuringGrab);
            break;
        }
        // Keep the last good picture as the one to compare with.
        std::swap(m_current, m_previous);
        if (grabbed.ended) {
            // The desktop stopped sharing the screen: the recording ends as
            // if stopped when the screen was asked for, with everything
            // recorded so far. A screen that went away by itself is told of.
            {
                std::lock_guard guard(m_stateLock);
                if (!m_stop)
                    m_stopTick = grabbedAt;
                m_stop = true;
            }
            m_screenEndedAt = m_currentTime;
            m_stateChanged.notify_all();
            msglog_add("screen_shot_dx_step_one: the screen ended (%s: %s)%s; the recording stops\n",
                grabbed.name.c_str(), grabbed.detail.c_str(), grabbed.lost ? " by itself" : "");
            if (grabbed.lost) {
                m_failed = true;
                m_failure = "The desktop stopped sharing the screen, so the recording ended. What was "
                            "recorded until then is kept.";
            }
            return false;
        }
        LogDirectDrawError("screen_shot_dx_step_one [2]", grabbed);
        if (++m_failedGrabs >= kMaxFailedGrabs) {
            m_failed = true;
            m_failure = "The screen could not be read any more (" + grabbed.name + ": " + grabbed.detail
                + "); the recording ends with what was captured.";
            return false;
        }
        if (m_stop)
            return false;
        m_clock.sleepMs(10);
    }

    if (m_cursor) {
        if (auto pointer = m_cursor->current())
            SampleCursor(pointer->position.x, pointer->position.y, pointer->handle);
    }
    return true;
}

void CaptureEngine::screen_shot_dx_step_two()
{
    if (m_unchanged) {
        m_diff.setNoChange();
    } else if (m_wholeNext) {
        // Nothing came before the first picture: all of it is the frame.
        m_diff.setWholeChange();
        m_wholeNext = false;
    } else if (m_current && m_previous) {
        m_diff.DiffFrames(*m_current, *m_previous, m_drawn);
    }
}

void CaptureEngine::screen_shot_dx_step_three()
{
    if (m_diff.count() == 0 || !m_current)
        return;
    auto frame = std::make_unique<rect_item>();
    frame->time = m_currentTime;
    frame->count = uint8_t(m_diff.count());
    // Blocks come at full resolution from the picture of this moment: the
    // compared picture itself, or the full-size grab behind a reduced one.
    const PixelBuffer& source = m_scale ? *m_full : *m_current;
    const bool screenDepth = m_grabMode != 1;
    std::array<Rect, rect_item::kSlots> local;
    for (int i = 0; i < m_diff.count(); ++i)
        local[size_t(i)] = m_diff.rects()[size_t(i)].translated(-m_captureRect.left, -m_captureRect.top);
    const std::span<const Rect> areas(local.data(), size_t(m_diff.count()));
    for (int i = 0; i < m_diff.count(); ++i) {
        const Rect area = blockArea(source, areas, i, m_format, screenDepth);
        frame->rects[size_t(i)] = area.translated(m_captureRect.left, m_captureRect.top);
        if (!takeBlock(*frame, i, source, area, m_format, screenDepth, m_blockRows))
            msglog_add("%s\n", m_grabMode == 1 ? "create_bitmap error!" : "s_create_surface error!");
    }
    m_doc.queue_push(std::move(frame));
    m_compressor.framePushed();
}

// ---- teardown -----------------------------------------------------------

void CaptureEngine::close_shot()
{
    m_capturing = false;
    m_compressor.recordingStopped();
    m_doc.end_time = m_screenEndedAt.value_or(now());

    std::unique_ptr<SoundRecorder> recorder;
    {
        std::lock_guard guard(m_stateLock);
        recorder = std::move(m_recorder);
    }
    std::string soundFile;
    if (m_soundStarted && !abandon) {
        recorder->Stop();
        const std::filesystem::path path = std::filesystem::path(m_doc.folder) / m_doc.sound_file;
        if (recorder->SaveWave(path))
            soundFile = m_doc.sound_file;
        else
            tell("The narration was not recorded: " + recorder->GetErrorText());
    } else if (m_soundStarted) {
        recorder->Stop();
    }
    recorder.reset();
    m_soundStarted = false;
    if (soundFile.empty())
        m_doc.sound_file.clear();

    bool hookLoaded;
    {
        std::lock_guard guard(m_inputLock);
        hookLoaded = m_hookLoaded;
        m_hookLoaded = false;
    }
    if (hookLoaded)
        m_hook.unload();

    m_compressor.finish();
    freeGrabber();

    // The pointer shapes were captured while they were current; the track
    // knows its text pointer by the source's judgement.
    if (m_cursor)
        for (int i = 0; i < m_doc.track.cursor_count; ++i) {
            cursor_item& item = m_doc.track.cursors[size_t(i)];
            if (item.source_cursor != kNoCursor && m_cursor->isIBeam(item.source_cursor))
                item.ibeam = 1;
        }
    m_doc.track.setCursorLookup({});
    {
        std::lock_guard guard(m_inputLock);
        m_cursor.reset();
    }

    m_saved = false;
    if (!abandon) {
        // The narration spans the recording as it ended, not the document's
        // earlier content.
        if (!soundFile.empty())
            m_owner.soundRecorded(m_doc, soundFile, m_doc.start_time, m_doc.end_time);
        m_saved = m_doc.save();
        tellSaved(m_saved);
        // A project that could not be written keeps its recording, so that
        // it can still be saved elsewhere.
        if (!m_saved)
            return;
    }
    m_doc.release_recording();
}

// ---- the thread ----------------------------------------------------------

int CaptureEngine::openGrabber(int captureType, WindowId notifyWindow, const Rect& area, int* opened)
{
    auto gdi = [&] {
        *opened = 1;
        return init_shot_gdi(notifyWindow, area);
    };
    auto dx = [&](int scale) {
        *opened = 0;
        return init_shot_dx(notifyWindow, area, scale);
    };
    // After a refusal of the user's, or a stop, the other grabber is not
    // asked.
    auto other = [&](int first, auto&& second) {
        return first == CAPTURE_OK || m_declined || m_stop ? first : second();
    };
    int result = 0;
    switch (captureType) {
    case 0:
        result = other(dx(0), gdi);
        break;
    case 1:
        result = other(gdi(), [&] { return dx(0); });
        break;
    case 2:
        result = other(dx(4), gdi);
        break;
    case 3:
        result = other(dx(2), gdi);
        break;
    default:
        break;
    }
    return result;
}

int CaptureEngine::captureProc(const CaptureRequest& request)
{
    m_notifyWindow = request.notifyWindow;
    m_saved = false;
    Rect area;
    switch (request.mode) {
    case CaptureRequest::kWindow: {
        std::optional<Rect> window = request.windowRect ? request.windowRect() : std::nullopt;
        if (!window) {
            tell("Capture windows is close");
            return 0;
        }
        area = *window;
        break;
    }
    case CaptureRequest::kArea:
        area = request.area;
        break;
    case CaptureRequest::kFullScreen:
        area = { 0, 0, INT32_MAX, INT32_MAX }; // clamped to the screen
        break;
    default:
        return 0;
    }
    m_doc.SetCaptureOutputPaths(request.projectName, request.projectFolder);

    int opened = 1;
    const int result = openGrabber(request.captureType, request.notifyWindow, area, &opened);
    {
        std::lock_guard guard(m_setUpLock);
        m_setUpThread = nullptr;
    }
    if (request.cursorShadowWasOn)
        m_doc.record_flags |= 1;
    if (result != CAPTURE_OK) {
        // The user's own choice, or a stop while the screen was awaited: no
        // failure to tell of.
        if (m_declined || m_stop)
            msglog_add("captureProc: %s before the first picture\n",
                m_declined ? "the user declined to share the screen" : "stopped");
        else
            tell(formatResult("init_shot_dx %d error", result));
        return 0;
    }

    m_busy = true;
    m_started = true;
    if (request.notifyWindow)
        PostMessage(request.notifyWindow, WM_KV_CAPTURESTARTED, 0, 0);
    while (!m_stop) {
        if (!screen_shot_dx_step_one())
            break;
        screen_shot_dx_step_two();
        screen_shot_dx_step_three();
    }
    {
        std::lock_guard guard(m_stateLock);
        m_busy = false;
        // A recording that ended by itself ends now on the frames' clock.
        if (!m_stopTick)
            m_stopTick = m_clock.tick();
    }
    m_stateChanged.notify_all();
    if (m_failed)
        tell(m_failure);

    m_doc.track.merge_clicks();
    close_shot();
    return 0;
}

bool CaptureEngine::start(CaptureRequest request)
{
    if (m_busy || m_thread.joinable())
        return false;
    m_stop = false;
    m_stopTick = 0;
    m_paused = false;
    m_started = false;
    m_declined = false;
    m_ended = false;
    {
        std::lock_guard guard(m_stateLock);
        m_cancel = std::make_shared<Cancellation>();
    }
    try {
        m_thread = std::thread([this, request = std::move(request)] {
            t_onCaptureThread = true;
            {
                std::lock_guard guard(m_setUpLock);
                m_setUpThread = QThread::currentThread();
            }
            // Stopped before the set-up began: it waits for nothing.
            if (m_stop)
                QThread::currentThread()->exit(1);
            {
                // A message box asked for here (the save's, the sound
                // object's) would wait for the GUI thread, which may be
                // joining this one: its text goes to the owner instead.
                MessageBoxDiversion diversion([this](const std::string& text, unsigned) { tell(text); });
                try {
                    captureProc(request);
                } catch (const std::exception& e) {
                    // The thread ends without a message, as after any failure
                    // it cannot report; the stop command must not wait for it.
                    msglog_add("captureProc: %s\n", e.what());
                }
            }
            {
                std::lock_guard guard(m_setUpLock);
                m_setUpThread = nullptr;
            }
            {
                std::lock_guard guard(m_stateLock);
                m_busy = false;
            }
            m_stateChanged.notify_all();
            // However the recording ended, the owner learns that the thread
            // is done and may be joined.
            m_ended = true;
            if (request.notifyWindow)
                PostMessage(request.notifyWindow, WM_KV_RECORDDONE, m_saved ? 1 : 0, 0);
        });
    } catch (const std::system_error&) {
        m_owner.showCaptureMessage("CreateThread captureProc error!");
        return false;
    }
    return true;
}

bool CaptureEngine::stop(std::chrono::milliseconds timeout)
{
    resume();
    std::unique_lock guard(m_stateLock);
    if (!m_stop)
        m_stopTick = m_clock.tick();
    m_stop = true;
    m_stateChanged.notify_all();
    // The set-up's waits for its screen end, now and later.
    m_cancel->cancel();
    {
        // Every event loop of a waiting set-up returns, now and later.
        std::lock_guard setUp(m_setUpLock);
        if (m_setUpThread)
            m_setUpThread->exit(1);
    }
    return m_stateChanged.wait_for(guard, timeout, [this] { return !m_busy; });
}

void CaptureEngine::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    deliverReports();
}

void CaptureEngine::tell(std::string text)
{
    report({ std::move(text), false });
}

void CaptureEngine::tellSaved(bool saved)
{
    report({ std::nullopt, saved });
}

void CaptureEngine::report(Report r)
{
    if (!t_onCaptureThread) {
        if (r.text)
            m_owner.showCaptureMessage(*r.text);
        else
            m_owner.projectSaved(r.saved);
        return;
    }
    const bool announce = r.text.has_value();
    {
        std::lock_guard guard(m_reportLock);
        m_reports.push_back(std::move(r));
    }
    // The outcome of the save comes with WM_KV_RECORDDONE.
    if (announce && m_notifyWindow)
        PostMessage(m_notifyWindow, WM_KV_CAPTUREMESSAGE, 0, 0);
}

void CaptureEngine::deliverReports()
{
    std::vector<Report> reports;
    {
        std::lock_guard guard(m_reportLock);
        reports.swap(m_reports);
    }
    for (Report& r : reports) {
        if (r.text)
            m_owner.showCaptureMessage(*r.text);
        else
            m_owner.projectSaved(r.saved);
    }
}

uint32_t CaptureEngine::pause()
{
    std::lock_guard guard(m_stateLock);
    if (m_paused)
        return m_pauseStart;
    m_pauseStart = m_clock.tick();
    m_paused = true;
    if (m_recorder)
        m_recorder->Pause();
    m_stateChanged.notify_all(); // the frame pacing sleeps no longer
    return m_pauseStart;
}

uint32_t CaptureEngine::resume()
{
    uint32_t at = 0;
    {
        std::lock_guard guard(m_stateLock);
        at = m_clock.tick();
        if (!m_paused)
            return at;
        m_pauseOffset += at - m_pauseStart;
        m_paused = false;
        if (m_recorder)
            m_recorder->Resume();
    }
    m_stateChanged.notify_all();
    return at;
}

// ---- pointer and input ---------------------------------------------------

void CaptureEngine::SampleCursor(int32_t x, int32_t y, uint64_t currentHandle)
{
    const uint64_t handle = currentHandle ? currentHandle : m_lastReportedCursor.load();
    m_doc.track.add_sample(handle, x, y, SAMPLE_MOVE, m_clock.tick() - m_pauseOffset);
}

void CaptureEngine::RecordInputEvent(uint64_t handle, int32_t x, int32_t y, uint8_t code, uint32_t time)
{
    m_lastReportedCursor = handle;
    if (code != SAMPLE_MOVE)
        m_doc.track.add_sample(handle, x, y, code, time - m_pauseOffset);
}

void CaptureEngine::handleHookMessage(const Message& message)
{
    // The teardown waits for a message in progress before it lets the
    // pointer and the hook go.
    std::lock_guard guard(m_inputLock);
    if (m_paused || !m_capturing)
        return;
    if (message.message == WM_KV_HOOKMOUSE) {
        const std::optional<InputInfo> info = m_hookLoaded ? m_hook.inputInfo() : std::nullopt;
        if (!info)
            return;
        RecordInputEvent(
            info->cursorHandle, info->x, info->y, uint8_t(message.wparam), uint32_t(message.lparam));
    } else if (message.message == WM_KV_HOOKKEY) {
        Point where { -1, -1 };
        if (m_cursor)
            if (auto pointer = m_cursor->current())
                where = pointer->position;
        RecordInputEvent(uint64_t(message.wparam), where.x, where.y, SAMPLE_KEY, uint32_t(message.lparam));
    }
}

} // namespace kv
