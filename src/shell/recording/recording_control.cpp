#include "shell/recording/recording_control.h"

#include "core/util/msglog.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/tick_clock.h"

#include <filesystem>

namespace kv {

RecordingControl::RecordingControl(WindowId notifyWindow, CaptureServices services,
    std::function<RecordingSettings()> settings, std::function<void(const std::string&)> showMessage)
    : m_notifyWindow(notifyWindow)
    , m_services(std::move(services))
    , m_settings(std::move(settings))
    , m_showMessage(std::move(showMessage))
{
    m_desktop.setMarker(DesktopEffectsMarker());
}

RecordingControl::~RecordingControl()
{
    // An armed recording, or one still starting (the desktop may still ask
    // what to share), is given up as a stop gives it up: its empty folder goes
    // once its thread has ended. One that runs is stopped and saved.
    if (!m_engine || !m_engine->started())
        StopRecording();
    if (m_engine) {
        m_engine->stop();
        m_engine->wait();
    }
    m_quiet = true;
    for (GivenUp& given : m_givenUp) {
        given.engine->wait();
        RemoveEmptyFolder(given.capture);
    }
    m_givenUp.clear();
}

void RecordingControl::Arm(ArmedCapture capture)
{
    m_capture = std::move(capture);
    m_armed = true;
    m_state = kRecordArmed;
}

bool RecordingControl::StartRecording()
{
    if (!m_armed || m_engine)
        return false;
    const RecordingSettings settings = m_settings ? m_settings() : RecordingSettings {};
    const int rate = settings.captureRate <= 0 ? 1 : settings.captureRate;

    auto document = std::make_unique<glimpser>();
    document->SetCaptureOutputPaths(m_capture.projectName, m_capture.projectFolder);
    auto engine = std::make_unique<CaptureEngine>(*document, *this, m_services);
    engine->recordSound = settings.recordSound;
    engine->frameInterval = uint32_t(1000 / rate);
    engine->soundFormat = settings.soundFormat;

    CaptureRequest request;
    request.mode = m_capture.mode;
    request.windowRect = m_capture.windowRect;
    request.area = m_capture.area;
    request.projectName = m_capture.projectName;
    request.projectFolder = m_capture.projectFolder;
    request.captureType = settings.captureType;
    request.cursorShadowWasOn = settings.cursorShadowWasOn;
    request.notifyWindow = m_notifyWindow;

    m_soundFiles.clear();
    m_saved = false;
    m_stopping = false;
    m_state = kRecording;
    m_document = std::move(document);
    m_engine = std::move(engine);
    if (m_desktop.SwitchOff(EffectsWantedFromProfile(m_desktop.effects().AccelerationLevel())))
        request.cursorShadowWasOn = true;
    const uint32_t startTick = GetTickCount();
    if (!m_engine->start(std::move(request))) {
        const std::string refused = m_desktop.Restore();
        m_engine.reset();
        m_document.reset();
        m_state = kRecordArmed;
        m_showMessage("The recording could not be started.");
        if (!refused.empty())
            showCaptureMessage(refused);
        return false;
    }
    // The moments on the frames' own clock, for whoever checks a recording's
    // times against what happened.
    msglog_add("recording: started at tick %u\n", startTick);
    return true;
}

void RecordingControl::PauseRecording()
{
    if (!m_engine || m_stopping || m_state != kRecording)
        return;
    const uint32_t at = m_engine->pause();
    m_state = kRecordPaused;
    msglog_add("recording: paused at tick %u\n", at);
}

void RecordingControl::ResumeRecording()
{
    if (!m_engine || m_stopping || m_state != kRecordPaused)
        return;
    const uint32_t at = m_engine->resume();
    m_state = kRecording;
    msglog_add("recording: resumed at tick %u\n", at);
}

RecordingControl::Stopped RecordingControl::StopRecording()
{
    const bool wasArmed = m_armed;
    m_armed = false;
    if (m_stopping)
        return Stopped::Nothing;
    if (!m_engine) {
        if (!wasArmed)
            return Stopped::Nothing;
        m_state = kRecordIdle;
        RemoveEmptyFolder(m_capture);
        msglog_add("recording: given up before its start\n");
        return Stopped::GivenUp;
    }
    if (!m_engine->started()) {
        // The screen has not answered yet (the desktop may still ask the
        // user what to share): its waits end, and the thread ends without
        // saving, apart from whatever recording comes next.
        m_engine->abandon = true;
        m_engine->stop(std::chrono::milliseconds(0));
        m_givenUp.push_back({ std::move(m_document), std::move(m_engine), m_capture });
        GivenUpEnds();
        msglog_add("recording: given up while it was starting\n");
        return Stopped::GivenUp;
    }
    m_stopping = true;
    // The engine resumes a paused recording and sets its stop flag; the
    // capture loop leaves on its own time and the thread posts its end.
    m_engine->stop(std::chrono::milliseconds(0));
    msglog_add("recording: stopped at tick %u\n", m_engine->stopTick());
    m_state = kRecording;
    return Stopped::Ending;
}

void RecordingControl::GivenUpEnds()
{
    m_state = kRecordIdle;
    const std::string refused = m_desktop.Restore();
    if (!refused.empty())
        msglog_add("recording: after it was given up: %s\n", refused.c_str());
}

void RecordingControl::RemoveEmptyFolder(const ArmedCapture& capture) const
{
    if (capture.folderExisted || capture.projectFolder.empty())
        return;
    // A given-up recording's folder may be the one armed or recording now.
    namespace fs = std::filesystem;
    if (&capture != &m_capture && (m_armed || m_engine)
        && fs::path(capture.projectFolder).lexically_normal()
            == fs::path(m_capture.projectFolder).lexically_normal())
        return;
    // remove() takes an empty folder only: whatever the user put there stays.
    std::error_code error;
    if (fs::remove(capture.projectFolder, error))
        msglog_add("recording: removed its empty folder %s\n", capture.projectFolder.c_str());
}

bool RecordingControl::ReapGivenUp()
{
    bool reaped = false;
    for (auto it = m_givenUp.begin(); it != m_givenUp.end();) {
        if (!it->engine->ended()) {
            ++it;
            continue;
        }
        GivenUp given = std::move(*it);
        it = m_givenUp.erase(it);
        m_quiet = true;
        given.engine->wait();
        given.engine.reset();
        m_quiet = false;
        given.document.reset();
        RemoveEmptyFolder(given.capture);
        msglog_add("recording: the thread of a given-up recording ended\n");
        reaped = true;
    }
    return reaped;
}

void RecordingControl::OnHotKey(int id)
{
    if (!m_armed)
        return;
    if (id == HOTKEY_START_STOP) {
        if (m_engine)
            StopRecording();
        else
            StartRecording();
    } else if (id == HOTKEY_PAUSE_RESUME) {
        if (m_state == kRecording)
            PauseRecording();
        else
            ResumeRecording();
    }
}

void RecordingControl::OnCaptureMessage()
{
    if (m_engine)
        m_engine->deliverReports();
}

void RecordingControl::OnHookMessage(const Message& message)
{
    if (m_engine && m_state != kRecordPaused)
        m_engine->handleHookMessage(message);
}

std::optional<FinishedRecording> RecordingControl::OnRecordDone(Ended* ended)
{
    if (ended)
        *ended = Ended::Other;
    const bool reaped = ReapGivenUp();
    if (!m_engine) {
        // Word of an end that is neither a given-up recording's nor comes
        // while another is armed: the frame tidies up as after any end.
        if (ended && !reaped && !m_armed)
            *ended = Ended::Finished;
        return std::nullopt;
    }
    if (!m_engine->ended())
        return std::nullopt;
    m_engine->wait();
    const bool declined = m_engine->declined();
    const bool started = m_engine->started();
    // A recording that ended by itself (its screen gone, the desktop's own
    // stop) ends where its frames do.
    if (!m_stopping && !declined)
        msglog_add("recording: stopped at tick %u\n", m_engine->stopTick());
    m_engine.reset();
    m_document.reset();
    const std::string refused = m_desktop.Restore();
    m_stopping = false;
    m_armed = false;
    if (!refused.empty())
        showCaptureMessage(refused);
    m_state = kRecordIdle;
    if (declined) {
        // The user's choice at the desktop's chooser: given up as a stop
        // before the start is.
        if (ended)
            *ended = Ended::Declined;
        RemoveEmptyFolder(m_capture);
        msglog_add("recording: given up: the desktop's screen choice was cancelled\n");
        return std::nullopt;
    }
    if (!started) {
        // The capture thread said why (its one message): no project was
        // made, and its empty folder goes.
        if (ended)
            *ended = Ended::NotStarted;
        RemoveEmptyFolder(m_capture);
        msglog_add("recording: ended before its first picture\n");
        return std::nullopt;
    }
    if (ended)
        *ended = Ended::Finished;

    namespace fs = std::filesystem;
    const fs::path folder = m_capture.projectFolder;
    FinishedRecording done;
    done.projectPath = (folder / (m_capture.projectName + ".kvr")).string();
    done.saved = m_saved;
    done.createdFiles.push_back(done.projectPath);
    for (const std::string& sound : m_soundFiles)
        done.createdFiles.push_back((folder / sound).string());
    if (!m_capture.folderExisted)
        done.createdFiles.push_back(folder.string());
    return done;
}

void RecordingControl::showCaptureMessage(const std::string& text)
{
    // The user gave that recording up: what went wrong after is no news.
    if (m_quiet) {
        msglog_add("recording: after it was given up: %s\n", text.c_str());
        return;
    }
    if (m_showMessage)
        m_showMessage(text);
}

void RecordingControl::soundRecorded(
    glimpser& document, const std::string& file, uint32_t start, uint32_t end)
{
    m_soundFiles.push_back(file);
    ProjectObjects* objects = projectObjectsOf(document);
    if (!objects) {
        msglog_add(
            "recording: the document holds no objects; the narration %s is not placed\n", file.c_str());
        return;
    }
    auto sound = std::make_unique<SSoundA>(int32_t(start), int32_t(end));
    sound->streaming = 1;
    sound->fileName = file;
    objects->Shapes().AddLast(std::move(sound));
}

} // namespace kv
