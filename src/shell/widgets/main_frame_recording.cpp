// The main frame's recording: the new-project wizard that arms it, the
// start, pause, resume and stop commands and hotkeys, the tray while it
// runs, and the opening of the finished project.
#include "shell/widgets/main_frame.h"

#include "capture/capture_engine.h"
#include "core/util/fill_text.h"
#include "core/util/msglog.h"
#include "dialogs/capture/capture_host.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/new_project/new_project_sheet.h"
#include "platform/app_services.h"
#include "platform/audio/audio_in.h"
#include "platform/global_hotkeys.h"
#include "platform/hook_interface.h"
#include "platform/profile_register.h"
#include "platform/screen_windows.h"
#include "shell/recording/recording_control.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/translate_widgets.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// The system's hotkey message; wparam is the hotkey's id.
constexpr uint32_t WM_HOTKEY = 0x0312;

// What the wizard's capture pages read and write of the frame.
class FrameCaptureHost : public CaptureHost {
public:
    explicit FrameCaptureHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }

    Hotkey hotkey(HotkeyRole role) const override
    {
        const RecordSettings& r = m_frame.recordSettings();
        return role == HotkeyRole::StartStop ? Hotkey { r.beginAc, r.beginKey }
                                             : Hotkey { r.endAc, r.endKey };
    }
    void setHotkey(HotkeyRole role, Hotkey hotkey) override
    {
        RecordSettings& r = m_frame.recordSettingsForEdit();
        if (role == HotkeyRole::StartStop) {
            r.beginAc = hotkey.code;
            r.beginKey = hotkey.key;
        } else {
            r.endAc = hotkey.code;
            r.endKey = hotkey.key;
        }
    }
    int captureRate() const override { return m_frame.recordSettings().captureRate; }
    void setCaptureRate(int rate) override { m_frame.recordSettingsForEdit().captureRate = rate; }
    void setRecordSound(bool on) override { m_frame.recordSettingsForEdit().isRecordSound = on ? 1 : 0; }
    SoundChoice soundChoice() const override
    {
        const RecordSettings& r = m_frame.recordSettings();
        return { r.soundBits, r.soundRate, r.soundSource };
    }
    void setSoundChoice(const SoundChoice& choice) override
    {
        RecordSettings& r = m_frame.recordSettingsForEdit();
        r.soundBits = choice.bits;
        r.soundRate = choice.rate;
        r.soundSource = choice.source;
    }
    bool RegisterRecordHotkeys() override { return m_frame.RegisterRecordHotkeys(); }
    void showMainWindow(bool show) override
    {
        if (show)
            m_frame.showNormal();
        else
            m_frame.hide();
    }
    bool HasSoundDevices() override { return AudioIn::hasSoundDevices(); }
    void ShowStatus(const std::string& text) override
    {
        m_frame.ShowStatusWindow(QString::fromStdString(text));
    }
    void HideStatus() override { m_frame.HideStatusWindow(); }

private:
    CMainFrame& m_frame;
};

} // namespace

struct FrameRecording {
    std::unique_ptr<FrameCaptureHost> host;
    std::unique_ptr<RecordingControl> control;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    bool hotkeysOpened = false;
};

void FrameRecordingDeleter::operator()(FrameRecording* recording) const
{
    delete recording;
}

void CMainFrame::InitRecording()
{
    // The dialogs' message boxes look like the frame's own.
    SetMessageBoxFunction(&CMainFrame::RunMainMessageBox);
    m_recording.reset(new FrameRecording);
    m_recording->host = std::make_unique<FrameCaptureHost>(*this);
    m_recording->control = std::make_unique<RecordingControl>(
        m_windowId, CaptureServices {},
        [this] {
            RecordingSettings settings;
            settings.captureRate = m_record.captureRate;
            settings.recordSound = m_record.isRecordSound != 0;
            settings.captureType = ReadSetting(setting::capture_type);
            settings.soundFormat.bitsPerSample = m_record.soundBits;
            settings.soundFormat.samplesPerSec = m_record.soundRate;
            settings.soundFormat.source = m_record.soundSource;
            return settings;
        },
        [this](const std::string& text) { ShowMainMessageBox(text, MB_OK); });
    // The hotkeys are taken once the event loop runs, so that a refusal's
    // message does not hold up the start.
    QTimer::singleShot(0, this, [this] { RegisterRecordHotkeys(); });
}

RecordingControl& CMainFrame::recordingControl()
{
    return *m_recording->control;
}

std::string CMainFrame::GetHotkeyText(int which) const
{
    return which == 0 ? HotkeyText(m_record.beginAc, m_record.beginKey)
                      : HotkeyText(m_record.endAc, m_record.endKey);
}

bool CMainFrame::RegisterRecordHotkeys()
{
    // Desktop hotkeys exist on an X11 desktop only (not for the offscreen
    // platform of tests).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    if (!m_recording->hotkeysOpened) {
        m_recording->hotkeysOpened = true;
        m_recording->hotkeys = GlobalHotkeys::open({}, m_windowId, WM_HOTKEY);
        if (!m_recording->hotkeys)
            msglog_add("main frame: no connection to the X display for the recording hotkeys\n");
    }
    if (!m_recording->hotkeys)
        return false;
    bool ok = true;
    const struct {
        int id, code, key, which;
    } keys[] = { { HOTKEY_START_STOP, m_record.beginAc, m_record.beginKey, 0 },
        { HOTKEY_PAUSE_RESUME, m_record.endAc, m_record.endKey, 1 } };
    for (const auto& k : keys) {
        const int error = m_recording->hotkeys->Register(k.id, k.code, k.key);
        if (error == 0)
            continue;
        ok = false;
        msglog_add("main frame: hotkey %s refused (%d)\n", GetHotkeyText(k.which).c_str(), error);
        if (HotkeyKeyNameOf(k.key)) {
            ShowMainMessageBox(
                FillText(
                    Translated(
                        "%s\nIt may be already reserved by another application.\nGetLastError return %d"),
                    { GetHotkeyText(k.which), error }),
                MB_OK);
        }
    }
    return ok;
}

void CMainFrame::OnFileNew()
{
    CNewProjectSheet sheet(*m_recording->host, this);
    const int result = sheet.exec();
    showNormal();
    if (result != QDialog::Accepted)
        return;
    const CaptureSetup& setup = sheet.setup();
    if (!setup.armed)
        return;

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = setup.projectFolder;
    const bool existed = fs::exists(folder, error);
    if (!existed && !fs::create_directories(folder, error)) {
        ShowMainMessageBox(Translated("The project folder could not be created:") + "\n" + folder.string()
                + "\n" + error.message(),
            MB_OK);
        return;
    }

    ArmedCapture capture;
    capture.projectName = setup.projectName;
    capture.projectFolder = folder.string();
    capture.mode = setup.mode;
    capture.area = setup.area;
    capture.folderExisted = existed;
    if (setup.mode == kCaptureWindow) {
        // Asked on the capture thread only, through a connection of its own.
        std::shared_ptr<ScreenWindows> windows = ScreenWindows::open();
        const ScreenWindowId window = setup.window;
        capture.windowRect = [windows, window]() -> std::optional<Rect> {
            return windows ? windows->WindowRect(window) : std::nullopt;
        };
    }

    setWindowTitle(FillText(TranslateText("[%s] - Kelvaro"), { setup.projectName }));
    if (setup.mode != kCaptureWindow && setup.mode != kCaptureArea && setup.mode != kCaptureFullScreen)
        return;
    msglog_add("main frame: recording armed for %s\n", capture.projectFolder.c_str());
    m_recording->control->Arm(std::move(capture));
    hide();
    if (ReadSetting(setting::record_tips) == 1)
        ShowTrayBalloon(TranslateText("Start/Stop capture"),
            FillText(TranslateText("Press %s"), { GetHotkeyText(0) }), 3000);
}

void CMainFrame::StartRecording()
{
    if (m_recording->control->StartRecording())
        m_tray->SetAnimation(true);
}

void CMainFrame::PauseRecording()
{
    RecordingControl& control = *m_recording->control;
    if (control.state() != kRecording || !control.running())
        return;
    control.PauseRecording();
    ShowTrayBalloon(TranslateText("Pause/Resume capture"),
        FillText(TranslateText("Press %s"), { GetHotkeyText(1) }), 3000);
    m_tray->SetAnimation(false);
}

void CMainFrame::ResumeRecording()
{
    RecordingControl& control = *m_recording->control;
    if (control.state() != kRecordPaused || !control.running())
        return;
    control.ResumeRecording();
    m_tray->SetAnimation(true);
}

void CMainFrame::StopRecording()
{
    RecordingControl& control = *m_recording->control;
    const bool wasRunning = control.running();
    control.StopRecording();
    if (!wasRunning)
        return;
    OnPopup();
    ShowStatusWindow(TranslateText("Data compressing, please wait..."));
}

void CMainFrame::OnHotKey(int id)
{
    RecordingControl& control = *m_recording->control;
    if (!control.armed())
        return;
    if (id == HOTKEY_START_STOP) {
        if (control.running())
            StopRecording();
        else
            StartRecording();
    } else if (id == HOTKEY_PAUSE_RESUME) {
        if (control.state() == kRecording)
            PauseRecording();
        else
            ResumeRecording();
    }
}

bool CMainFrame::OnRecordingMessage(const Message& message)
{
    RecordingControl& control = *m_recording->control;
    switch (message.message) {
    case WM_HOTKEY:
        OnHotKey(int(message.wparam));
        return true;
    case WM_KV_RECORDDONE:
        OnRecordDone();
        return true;
    case WM_KV_CAPTUREMESSAGE:
        control.OnCaptureMessage();
        return true;
    case WM_KV_HOOKMOUSE:
    case WM_KV_HOOKKEY:
        control.OnHookMessage(message);
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnRecordDone()
{
    HideStatusWindow();
    RestoreFrameTitle();
    // A recording that ended by itself (its window closed, its screen
    // failed) brings the frame back too.
    OnPopup();
    m_tray->SetAnimation(false);
    std::optional<FinishedRecording> done = m_recording->control->OnRecordDone();
    if (!done)
        return;
    msglog_add("main frame: recording done, opening %s\n", done->projectPath.c_str());
    if (done->saved && OpenProjectFile(done->projectPath, true, done->createdFiles)) {
        m_recording->control->ProjectOpened();
        SlideShowProjectOpened();
        return;
    }
    ShowMainMessageBox("Capture ERROR!", MB_OK);
}

} // namespace kv
