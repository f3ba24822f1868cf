// RecordingControl: the main frame's recording, without widgets. A wizard
// arms a recording (its project, mode and area known); the start command or
// the start/stop hotkey starts the capture engine on its thread; pause and
// resume hold the engine between frames (it finishes the frame it is on and
// waits, the microphone pauses); stop sets the engine's stop flag and returns
// at once. The engine then packs, saves and posts WM_KV_RECORDDONE to the
// notify window, whose handler calls OnRecordDone: the project is ready to
// open, with the list of files this recording made.
//
// States: 100 idle, 101 armed, 102 recording, 103 paused, 104 a project is
// open. The start/stop hotkey acts only while a recording is armed, and
// stops a recording that runs (however it was started), else starts one.
// A recording started is "starting" until its screen gives the first picture
// (a desktop portal may first ask the user what to share): a stop meanwhile
// gives it up, as a stop before the start does, and so does the user's
// cancel of the desktop's chooser; a given-up recording leaves nothing
// behind and the state goes back to idle. A recording given up while
// starting is set apart at once: its engine ends on its own (its waits for
// the desktop cut short) while the next recording is armed and started, and
// its end touches nothing of the next.
//
// Threads: every member is called on the GUI thread (the notify window's);
// nothing here waits for the capture thread except OnRecordDone's join of a
// thread that has posted its last message.
#pragma once

#include "capture/capture_engine.h"
#include "platform/geom.h"
#include "platform/message_bus.h"
#include "shell/recording/desktop_effects_switch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum RecordState : int {
    kRecordIdle = 100,
    kRecordArmed = 101,
    kRecording = 102,
    kRecordPaused = 103,
    kRecordOpened = 104,
};

// The ids of the two recording hotkeys.
inline constexpr int HOTKEY_START_STOP = 759;
inline constexpr int HOTKEY_PAUSE_RESUME = 758;

// A recording the wizard prepared.
struct ArmedCapture {
    std::string projectName;
    std::string projectFolder;
    int mode = CaptureRequest::kFullScreen; // 2 window, 3 area, 4 full screen
    std::function<std::optional<Rect>()> windowRect; // mode 2
    Rect area; // mode 3, screen pixels
    Rect drawnArea; // mode 3 as drawn on the desktop (its logical pixels); empty: area
    // Whether the project folder was there before this recording: a folder
    // the recording made is its own and goes with it when it is discarded.
    bool folderExisted = true;
};

// What the start takes from the frame's settings.
struct RecordingSettings {
    int captureRate = 5; // frames per second; 0 counts as 1
    bool recordSound = false;
    int captureType = 0;
    SoundFormat soundFormat;
    bool cursorShadowWasOn = false;
};

// A finished recording: the project file and exactly the files (and, when it
// made it, the folder) this recording created.
struct FinishedRecording {
    std::string projectPath;
    std::vector<std::string> createdFiles;
    bool saved = false;
};

class RecordingControl : public RecordingOwner {
public:
    // notifyWindow gets WM_KV_RECORDDONE, WM_KV_CAPTUREMESSAGE and the input
    // hook's messages; its handler passes them here. settings gives the
    // frame's settings at each start; showMessage shows a text of the engine
    // to the user.
    RecordingControl(WindowId notifyWindow, CaptureServices services,
        std::function<RecordingSettings()> settings, std::function<void(const std::string&)> showMessage);
    // A running recording is stopped and saved; an armed or starting one is
    // given up, as StopRecording gives it up.
    ~RecordingControl() override;

    int state() const { return m_state; }
    bool armed() const { return m_armed; }
    bool running() const
    {
        return m_engine && (m_state == kRecording || m_state == kRecordPaused) && !m_stopping;
    }
    // Recordings given up while starting whose threads have not ended yet.
    int givenUpEnding() const { return int(m_givenUp.size()); }
    bool stopping() const { return m_stopping; }
    // A recording started whose screen has not given its first picture.
    bool starting() const { return running() && !m_engine->started(); }
    // The recording last armed.
    const ArmedCapture& armedCapture() const { return m_capture; }

    // Arms a recording: state 101.
    void Arm(ArmedCapture capture);
    // Starts the armed recording; false when none is armed, one runs, or the
    // engine could not start (its reason reaches showMessage).
    bool StartRecording();
    void PauseRecording();
    void ResumeRecording();
    // What StopRecording did.
    enum class Stopped {
        Nothing, // nothing armed or running
        GivenUp, // an armed or starting recording was given up: state idle
        Ending, // a recording that ran ends and is saved
    };
    // Disarms, and asks a running recording to end (resuming it first); the
    // engine finishes on its thread and posts WM_KV_RECORDDONE. An armed
    // recording not started, or one still starting, is given up instead:
    // the project folder the wizard made for it goes while it is still empty
    // (a starting one's once its thread has ended), and its messages are
    // only logged.
    Stopped StopRecording();
    // The two hotkeys' actions.
    void OnHotKey(int id);

    // The notify window's messages.
    void OnCaptureMessage();
    void OnHookMessage(const Message& message);
    // What a WM_KV_RECORDDONE meant.
    enum class Ended {
        Other, // no recording of the frame's ended: a given-up one's thread, or none
        Declined, // the user cancelled the desktop's chooser: given up, nothing recorded
        NotStarted, // the screen could not be read: said in one message, nothing recorded
        Finished, // the recording ended (saved or not)
    };
    // WM_KV_RECORDDONE: joins the ended capture threads; the finished
    // recording, none when the one running did not finish (see ended). The
    // state is idle after a recording's end.
    std::optional<FinishedRecording> OnRecordDone(Ended* ended = nullptr);
    // The finished recording was opened in a window: state 104.
    void ProjectOpened() { m_state = kRecordOpened; }

    // The pause offset of the running recording, ms.
    uint32_t pauseOffset() const { return m_engine ? m_engine->pauseOffset() : 0; }

    // The desktop whose effects a recording switches off (the system's by
    // default); only between recordings.
    void setDesktopEffects(DesktopEffects& effects) { m_desktop.setEffects(effects); }

    // What the engine tells its owner (recording_owner.h).
    void showCaptureMessage(const std::string& text) override;
    void soundRecorded(glimpser& document, const std::string& file, uint32_t start, uint32_t end) override;
    void projectSaved(bool saved) override { m_saved = saved; }

private:
    WindowId m_notifyWindow;
    CaptureServices m_services;
    std::function<RecordingSettings()> m_settings;
    std::function<void(const std::string&)> m_showMessage;

    // Removes the project folder the capture made, if still empty and not the
    // folder of the recording armed or running now.
    void RemoveEmptyFolder(const ArmedCapture& capture) const;
    // Joins the given-up recordings whose threads have ended; true when
    // there was one.
    bool ReapGivenUp();
    // A recording given up while starting: idle, the desktop's effects back.
    void GivenUpEnds();

    int m_state = kRecordIdle;
    bool m_armed = false;
    bool m_stopping = false;
    bool m_quiet = false; // a given-up recording's last words are only logged
    ArmedCapture m_capture;
    // Recordings given up while starting, whose threads still end.
    struct GivenUp {
        std::unique_ptr<glimpser> document;
        std::unique_ptr<CaptureEngine> engine;
        ArmedCapture capture;
    };
    std::vector<GivenUp> m_givenUp;
    std::unique_ptr<glimpser> m_document;
    std::unique_ptr<CaptureEngine> m_engine;
    std::vector<std::string> m_soundFiles; // written on the capture thread before it posts
    bool m_saved = false;
    // Off from the start to the end of a recording, however it ends.
    DesktopEffectsSwitch m_desktop { systemDesktopEffects() };
};

} // namespace kv
