// The main frame's recording: the new-project wizard that arms it, the
// start, pause, resume and stop commands and hotkeys, the tray while it
// runs, and the opening of the finished project.
#include "shell/widgets/main_frame.h"

#include "capture/capture_engine.h"
#include "capture/screen_cast_services.h"
#include "core/util/fill_text.h"
#include "core/util/msglog.h"
#include "dialogs/capture/capture_host.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/new_project/new_project_sheet.h"
#include "export/block_packer.h"
#include "platform/app_services.h"
#include "platform/audio/audio_in.h"
#include "platform/desktop_session.h"
#include "platform/hook_interface.h"
#include "platform/hotkey_service.h"
#include "platform/profile_register.h"
#include "platform/screen_windows.h"
#include "platform/shown_name.h"
#include "shell/recording/recording_control.h"
#include "shell/recording/recording_hotkeys.h"
#include "shell/recording/screen_picture_area.h"
#include "shell/shell_messages.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/recording_window.h"
#include "shell/widgets/translate_widgets.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace kv {

namespace {

// What the user is told of the desktop's question left open by a recording
// that was given up while the desktop asked what to share.
std::string OpenQuestionText()
{
    return Translated("The desktop still asks what to share for a recording that was given up. Its window "
                      "may be hidden behind Kelvaro's: close it with its Cancel button (or press Escape in "
                      "it), then try again.");
}

// The profile's place of the portal's restore token of a window's or the
// screen's recording.
const StringSetting& castToken(bool window)
{
    return window ? setting::cast_token_window : setting::cast_token_screen;
}

// What the wizard's capture pages read and write of the frame.
class FrameCaptureHost : public CaptureHost {
public:
    // cast: a Wayland session's screen cast, or null.
    FrameCaptureHost(CMainFrame& frame, std::shared_ptr<ScreenCastSource> cast)
        : m_frame(frame)
        , m_cast(std::move(cast))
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
    bool HotkeysAvailable() override { return m_frame.HotkeysAvailable(); }
    void showMainWindow(bool show) override
    {
        // A frame on screen stays as it is: shown again it would lose its
        // maximised state, and a desktop could hand it the keyboard that
        // the wizard over it has.
        if (show) {
            if (m_frame.isHidden() || m_frame.isMinimized())
                m_frame.showNormal();
        } else
            m_frame.hide();
    }
    bool HasSoundDevices() override { return AudioIn::hasSoundDevices(); }
    void ShowStatus(const std::string& text) override
    {
        m_frame.ShowStatusWindow(QString::fromStdString(text));
    }
    void HideStatus() override { m_frame.HideStatusWindow(); }

    void ScreenPicture(std::function<void(QImage, std::string)> done) override
    {
        if (!m_cast) {
            done({}, {});
            return;
        }
        // The desktop would ask a second time while its question of a
        // recording given up still shows.
        if (ScreenCastSource::questionOpen()) {
            done({}, OpenQuestionText());
            return;
        }
        // One picture at a time: an area tool that asks while the desktop
        // still answers the last one (its chooser open) gets that answer,
        // rather than a second session with a second chooser.
        m_pictureDone = std::move(done);
        if (m_snapshot && m_snapshot->running())
            return;
        // The recording of an area then goes on in the session this opens.
        // The portal may ask the user, and the first picture may take long:
        // the frame stays responsive meanwhile.
        m_snapshot = std::make_unique<ScreenSnapshot>(m_cast, ReadSetting(setting::cast_token_screen));
        QObject::connect(m_snapshot.get(), &ScreenSnapshot::finished, &m_frame,
            [this](const QImage& picture) { PictureCame(picture); });
    }

    // The area drawn over the last picture of the screen (in the tool's
    // pixels, the desktop's logical ones from its top-left corner) as the
    // screen cast's pixels; as drawn without a picture this run (the one
    // drawn before keeps the scale it was drawn at).
    Rect AreaInPicture(const Rect& drawn) const
    {
        if (!m_place)
            return drawn;
        return AreaInScreenPicture(drawn.translated(m_desktop.left, m_desktop.top), *m_place);
    }

    std::string AreaProblem(const Rect& drawn) const override
    {
        if (!m_place || m_place->monitor.contains(drawn.translated(m_desktop.left, m_desktop.top)))
            return {};
        const Rect shared = m_place->monitor.translated(-m_desktop.left, -m_desktop.top);
        return FillText(Translated("The desktop shares only the screen at %d,%d, %d x %d pixels: draw the "
                                   "area on that screen."),
            { shared.left, shared.top, shared.width(), shared.height() });
    }

    bool ShareChoiceKept(bool window) const override
    {
        if (!m_cast)
            return false;
        // The token shares the choice again across sessions; the area
        // tool's picture stands for this run's choice of a screen even
        // where the portal gave no token.
        return !ReadSetting(castToken(window)).empty() || (!window && m_place);
    }

    bool ForgetShareChoice(bool window) override
    {
        if (!m_cast || (m_snapshot && m_snapshot->running()))
            return false;
        m_snapshot.reset();
        const PortalScreenCast::SourceType type
            = window ? PortalScreenCast::kWindow : PortalScreenCast::kMonitor;
        m_cast->forgetChoice(type);
        WriteSetting(castToken(window), std::string());
        if (!window)
            m_place.reset();
        msglog_add(
            "main frame: the desktop's kept choice of a %s is forgotten\n", window ? "window" : "screen");
        return true;
    }

private:
    // The picture of the whole desktop that holds the monitor's, unscaled,
    // where the monitor lies, black elsewhere.
    static QImage DesktopPicture(const QImage& monitor, const DesktopPictureLayout& layout)
    {
        if (layout.monitor == Rect::fromSize(0, 0, monitor.width(), monitor.height())
            && layout.size == Size { monitor.width(), monitor.height() })
            return monitor;
        QImage all(layout.size.cx, layout.size.cy, QImage::Format_RGB32);
        if (all.isNull())
            return monitor;
        all.fill(Qt::black);
        QPainter painter(&all);
        painter.drawImage(QPoint(layout.monitor.left, layout.monitor.top), monitor);
        return all;
    }

    void PictureCame(QImage picture)
    {
        const std::function<void(QImage, std::string)> done = std::exchange(m_pictureDone, nullptr);
        if (const std::optional<std::string> token = m_cast->restoreToken(PortalScreenCast::kMonitor))
            WriteSetting(setting::cast_token_screen, *token);
        if (!done)
            return;
        if (picture.isNull()) {
            // No area is drawn without the picture: the one drawn before, if
            // any, keeps the scale it was drawn at.
            msglog_add(
                "main frame: no picture of the screen for the area tool: %s\n", m_cast->lastError().c_str());
            done({}, Translated("No area can be drawn over the screen:") + "\n" + m_cast->lastError());
            return;
        }
        // The picture is of the monitor the portal cast, which may be one of
        // several, each axis with more pixels than the monitor has logical
        // ones on a scaled desktop: the tool shows it where the monitor lies
        // on the whole desktop, and the area drawn over it is recorded in the
        // picture's pixels.
        std::vector<Rect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect g = screen->geometry();
            screens.push_back(Rect::fromSize(g.x(), g.y(), g.width(), g.height()));
        }
        m_desktop = {};
        for (const Rect& screen : screens)
            m_desktop = m_desktop.united(screen);
        const std::optional<PortalScreenCast::Stream> stream = m_cast->snapshotStream();
        m_place = ScreenPicturePlaceOf(stream ? stream->position : Point {}, stream ? stream->size : Size {},
            { picture.width(), picture.height() }, m_desktop, screens);
        msglog_add(
            "main frame: the screen's picture is %dx%d, of the monitor at %d,%d %dx%d of the desktop\n",
            picture.width(), picture.height(), m_place->monitor.left, m_place->monitor.top,
            m_place->monitor.width(), m_place->monitor.height());
        done(DesktopPicture(picture, LayOutDesktopPicture(*m_place, m_desktop)), {});
    }

    CMainFrame& m_frame;
    std::shared_ptr<ScreenCastSource> m_cast;
    std::optional<ScreenPicturePlace> m_place;
    Rect m_desktop;
    // The picture under way and whom it goes to. Going with the frame, it
    // cuts the desktop's waits short and joins its thread.
    std::unique_ptr<ScreenSnapshot> m_snapshot;
    std::function<void(QImage, std::string)> m_pictureDone;
};

} // namespace

struct FrameRecording {
    std::unique_ptr<FrameCaptureHost> host;
    std::unique_ptr<RecordingControl> control;
    std::unique_ptr<HotkeyService> hotkeys;
    bool hotkeysOpened = false;
    // The desktop's portal binds the hotkeys (and may ask its user, or bind
    // nothing), not key grabs of ours.
    bool desktopBinds = false;
    bool bound[2] = { false, false }; // start/stop, pause/resume, by the last registration
    bool binding = false; // a registration waits for the desktop
    Rect windowArea; // the armed window recording's window, as it was armed
    // Where the desktop has no tray, or no start/stop hotkey bound. Declared
    // last, so that it goes first: it calls the frame.
    std::unique_ptr<RecordingWindow> window;
    // Held while a recording runs or is saved: packing ahead waits.
    std::optional<PackingPause> packingPaused;

    // After every change of the recording's state: the window shows it, and
    // packing ahead waits while the recording needs the processor.
    void Sync()
    {
        const bool busy = control && (control->running() || control->stopping());
        if (busy && !packingPaused)
            packingPaused.emplace();
        else if (!busy)
            packingPaused.reset();
        if (window)
            window->Sync();
    }
    // A Wayland session's screen cast, and the kind of the armed recording's
    // source (whose portal token the profile keeps).
    std::shared_ptr<ScreenCastSource> cast;
    bool castWindow = false;
    // The status bar's note that a recording made nothing, while it may
    // still show; null for none.
    const char* nothingRecordedNote = nullptr;

    // Notes in the status bar that the recording made nothing.
    void NoteNothingRecorded(CMyStatusBar& bar, const char* note)
    {
        bar.SetPaneText(note);
        nothingRecordedNote = note;
    }
    // A later recording was recorded: the note about an earlier one goes,
    // unless the bar says something else by now.
    void DropNothingRecordedNote(CMyStatusBar& bar)
    {
        if (nothingRecordedNote && bar.paneText() == nothingRecordedNote)
            bar.SetPaneText("");
        nothingRecordedNote = nullptr;
    }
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
    // The session is read once: a Wayland one is recorded through its
    // portal, whether this program runs on it natively or through XWayland.
    CaptureServices services;
    if (desktopSession() == DesktopSessionType::Wayland) {
        m_recording->cast = std::make_shared<ScreenCastSource>();
        services = screenCastCaptureServices(m_recording->cast);
    }
    m_recording->host = std::make_unique<FrameCaptureHost>(*this, m_recording->cast);
    m_recording->control = std::make_unique<RecordingControl>(
        m_windowId, std::move(services),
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
        [this](const std::string& text) {
            if (text.rfind("init_shot_dx", 0) != 0) {
                ShowMainMessageBox(text, MB_OK);
                return;
            }
            // A grabber that did not open is said in plain words (its code
            // goes to the log), with why a screen cast did not (the portal
            // missing, the picture not coming).
            msglog_add("main frame: %s\n", text.c_str());
            const std::string why = m_recording->cast ? m_recording->cast->lastError() : std::string();
            ShowMainMessageBox(Translated("The recording could not start: the screen could not be read.")
                    + (why.empty() ? std::string() : "\n" + why),
                MB_OK);
        });
    if (!m_tray->available())
        CreateRecordingWindow();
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

bool CMainFrame::HotkeysAvailable()
{
    if (!m_recording->hotkeysOpened) {
        m_recording->hotkeysOpened = true;
        // Tests on the offscreen platform have no desktop, whatever display
        // the environment names.
        const DesktopSessionType session = QGuiApplication::platformName() == QLatin1String("offscreen")
            ? DesktopSessionType::None
            : desktopSession();
        std::string why;
        m_recording->desktopBinds = session == DesktopSessionType::Wayland;
        m_recording->hotkeys = openHotkeyService(session, m_windowId, WM_HOTKEY, &why);
        if (!m_recording->hotkeys)
            msglog_add("main frame: the recording hotkeys are not available: %s\n", why.c_str());
    }
    return m_recording->hotkeys != nullptr;
}

bool CMainFrame::RegisterRecordHotkeys()
{
    if (!HotkeysAvailable())
        return false;
    // While the desktop still asks the user about the last registration,
    // another one waits for nothing: the answer comes to that one.
    if (m_recording->binding)
        return m_recording->desktopBinds;
    const struct {
        int id, code, key, which;
        const char* name;
        const char* description;
    } keys[] = { { HOTKEY_START_STOP, m_record.beginAc, m_record.beginKey, 0, "start-stop",
                     "Start or stop the recording" },
        { HOTKEY_PAUSE_RESUME, m_record.endAc, m_record.endKey, 1, "pause-resume",
            "Pause or resume the recording" } };
    std::vector<HotkeyRequest> requests;
    for (const auto& k : keys)
        requests.push_back({ k.id, k.code, k.key, k.name, Translated(k.description) });
    m_recording->binding = true;
    const std::vector<int> errors = m_recording->hotkeys->Bind(requests);
    m_recording->binding = false;
    for (size_t i = 0; i < std::size(keys); ++i) {
        const auto& k = keys[i];
        const int error = i < errors.size() ? errors[i] : -1;
        m_recording->bound[k.which] = error == 0;
        if (error == 0)
            continue;
        // The desktop's portal had its say (its own dialog, or nothing bound
        // at all): the key shows as not bound, and the recording window
        // starts and stops the recording. Only a key grab of ours that
        // another program holds is worth a message.
        if (m_recording->desktopBinds) {
            msglog_add("main frame: hotkey %s not bound by the desktop (%d)\n",
                GetHotkeyText(k.which).c_str(), error);
            continue;
        }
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
    return m_recording->desktopBinds || (m_recording->bound[0] && m_recording->bound[1]);
}

RecordingHotkeys CMainFrame::recordingHotkeys() const
{
    RecordingHotkeys keys;
    keys.available = m_recording->hotkeys != nullptr;
    const int ids[2] = { HOTKEY_START_STOP, HOTKEY_PAUSE_RESUME };
    for (int which = 0; which < 2; ++which) {
        keys.bound[which] = keys.available && m_recording->bound[which];
        // The desktop's own names where it chose the keys.
        const std::string trigger
            = keys.available ? m_recording->hotkeys->TriggerText(ids[which]) : std::string();
        keys.names[which] = trigger.empty() ? GetHotkeyText(which) : trigger;
    }
    return keys;
}

QString CMainFrame::RecordingHotkeysText() const
{
    return QString::fromStdString(RecordingHotkeysLine(recordingHotkeys()));
}

void CMainFrame::CreateRecordingWindow()
{
    RecordingWindow::Sources sources;
    sources.phase = [this] {
        const RecordingControl& control = *m_recording->control;
        return recordingPhaseOf(control.state(), control.armed(), control.running(), control.starting());
    };
    sources.area = [this] {
        const ArmedCapture& capture = m_recording->control->armedCapture();
        if (capture.mode == CaptureRequest::kArea)
            return capture.drawnArea.isEmpty() ? capture.area : capture.drawnArea;
        if (capture.mode == CaptureRequest::kWindow)
            return m_recording->windowArea;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect all = screen ? screen->virtualGeometry() : QRect();
        return Rect::fromSize(all.x(), all.y(), all.width(), all.height());
    };
    sources.hotkeys = [this] { return RecordingHotkeysText(); };
    RecordingWindow::Actions actions;
    actions.start = [this] { StartRecording(); };
    actions.pauseOrResume = [this] {
        if (m_recording->control->state() == kRecording)
            PauseRecording();
        else
            ResumeRecording();
    };
    actions.stop = [this] { StopRecording(); };
    m_recording->window = std::make_unique<RecordingWindow>(std::move(sources), std::move(actions));
    TranslateWindow(m_recording->window.get());
    msglog_add("main frame: the recording gets a window of its own\n");
}

void CMainFrame::OnFileNew()
{
    CNewProjectSheet sheet(*m_recording->host, this);
    const int result = sheet.exec();
    const CaptureSetup& setup = sheet.setup();
    // The frame comes back unless a recording is armed, which keeps it
    // hidden: shown and hidden again at once, it could stay on screen,
    // empty, over what is recorded (mutter maps a window it was asked to
    // show after the window was hidden already).
    const bool recordable
        = setup.mode == kCaptureWindow || setup.mode == kCaptureArea || setup.mode == kCaptureFullScreen;
    if (result != QDialog::Accepted || !setup.armed || !recordable)
        showNormal();
    if (result != QDialog::Accepted || !setup.armed)
        return;

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = setup.projectFolder;
    const bool existed = fs::exists(folder, error);
    if (!existed && !fs::create_directories(folder, error)) {
        showNormal();
        ShowMainMessageBox(Translated("The project folder could not be created:") + "\n"
                + ShownName(folder.string()) + "\n" + error.message(),
            MB_OK);
        return;
    }

    ArmedCapture capture;
    capture.projectName = setup.projectName;
    capture.projectFolder = folder.string();
    capture.mode = setup.mode;
    capture.area = setup.area;
    capture.folderExisted = existed;
    capture.drawnArea = setup.area;
    if (m_recording->cast) {
        if (setup.mode == kCaptureArea)
            capture.area = m_recording->host->AreaInPicture(setup.area);
        // The portal picks the screen or the window; a window's recording is
        // the whole of its stream.
        m_recording->castWindow = setup.mode == kCaptureWindow;
        m_recording->cast->choose(
            m_recording->castWindow ? PortalScreenCast::kWindow : PortalScreenCast::kMonitor,
            ReadSetting(castToken(m_recording->castWindow)));
        if (setup.mode == kCaptureWindow)
            capture.windowRect = []() -> std::optional<Rect> { return Rect { 0, 0, INT32_MAX, INT32_MAX }; };
    } else if (setup.mode == kCaptureWindow) {
        // Asked on the capture thread only, through a connection of its own.
        std::shared_ptr<ScreenWindows> windows = ScreenWindows::open();
        const ScreenWindowId window = setup.window;
        capture.windowRect = [windows, window]() -> std::optional<Rect> {
            return windows ? windows->WindowRect(window) : std::nullopt;
        };
    }

    if (!recordable)
        return;
    m_recording->windowArea = {};
    if (setup.mode == kCaptureWindow)
        if (std::unique_ptr<ScreenWindows> windows = ScreenWindows::open())
            m_recording->windowArea = windows->WindowRect(setup.window).value_or(Rect {});
    msglog_add("main frame: recording armed for %s\n", capture.projectFolder.c_str());
    m_recording->control->Arm(std::move(capture));
    // Without its start/stop hotkey the recording needs the window's
    // buttons, tray or not.
    if (!m_recording->window && !m_recording->bound[0])
        CreateRecordingWindow();
    hide();
    UpdateFrameTitle();
    m_recording->Sync();
    if (ReadSetting(setting::record_tips) == 1)
        ShowHotkeyTip(0);
}

void CMainFrame::ShowHotkeyTip(int which)
{
    const std::string tip = PressHotkeyTip(recordingHotkeys(), which);
    if (!tip.empty())
        ShowTrayBalloon(TranslateText(which == 0 ? "Start/Stop capture" : "Pause/Resume capture"),
            QString::fromStdString(tip), 3000);
}

void CMainFrame::StartRecording()
{
    // A recording started while the desktop's earlier question still shows
    // would have the desktop ask again, and a recording of the screen would
    // record that question: it waits until the user has closed it.
    const RecordingControl& control = *m_recording->control;
    if (m_recording->cast && !control.running() && ScreenCastSource::questionOpen()) {
        msglog_add("main frame: not started: the desktop still asks of a recording given up\n");
        // Said once the click or key that asked has been handled. GNOME's X
        // server then gives no more clicks to the recording window that
        // stood beside the message (a window past the window manager): it is
        // shown anew.
        QTimer::singleShot(0, this, [this] {
            ShowMainMessageBox(OpenQuestionText(), MB_OK);
            if (m_recording->window) {
                m_recording->window->hide();
                m_recording->Sync();
            }
        });
        return;
    }
    // The tray turns once the screen gives its first picture.
    m_recording->control->StartRecording();
    m_recording->Sync();
}

void CMainFrame::OnRecordingStarted()
{
    const RecordingControl& control = *m_recording->control;
    if (!control.running() || control.starting())
        return;
    msglog_add("main frame: the recording's screen gave its first picture\n");
    m_tray->SetAnimation(control.state() == kRecording);
    m_recording->Sync();
}

void CMainFrame::PauseRecording()
{
    RecordingControl& control = *m_recording->control;
    if (control.state() != kRecording || !control.running() || control.starting())
        return;
    control.PauseRecording();
    m_recording->Sync();
    ShowHotkeyTip(1);
    m_tray->SetAnimation(false);
}

void CMainFrame::ResumeRecording()
{
    RecordingControl& control = *m_recording->control;
    if (control.state() != kRecordPaused || !control.running())
        return;
    control.ResumeRecording();
    m_tray->SetAnimation(true);
    m_recording->Sync();
}

void CMainFrame::StopRecording()
{
    const RecordingControl::Stopped stopped = m_recording->control->StopRecording();
    UpdateFrameTitle();
    m_recording->Sync();
    switch (stopped) {
    case RecordingControl::Stopped::Nothing:
        return;
    case RecordingControl::Stopped::GivenUp:
        // Nothing was recorded: the frame comes back as it was before the
        // wizard (without a tray nothing else would bring it).
        m_tray->SetAnimation(false);
        DropSlideShow();
        OnPopup();
        m_recording->NoteNothingRecorded(*m_statusBar, "The recording was given up: nothing was recorded.");
        return;
    case RecordingControl::Stopped::Ending:
        OnPopup();
        ShowStatusWindow(TranslateText("Data compressing, please wait..."));
        return;
    }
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
    case WM_KV_CAPTURESTARTED:
        OnRecordingStarted();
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
    RecordingControl::Ended ended = RecordingControl::Ended::Other;
    std::optional<FinishedRecording> done = m_recording->control->OnRecordDone(&ended);
    // The end of a recording given up earlier: the frame came back then, and
    // another recording may be under way now. Given up while the desktop
    // asked what to share, it may leave that question open (behind the
    // frame): the user learns so, once, unless another recording is armed.
    if (ended == RecordingControl::Ended::Other) {
        if (m_recording->cast && !m_recording->control->armed() && ScreenCastSource::questionOpen()) {
            msglog_add("main frame: the desktop still asks of a recording given up\n");
            ShowMainMessageBox(OpenQuestionText(), MB_OK);
        }
        return;
    }
    HideStatusWindow();
    // A recording that ended by itself (its window closed, its screen
    // failed) brings the frame back too.
    OnPopup();
    m_tray->SetAnimation(false);
    m_recording->Sync();
    // A slide show's recording that made no project ends the slide show's
    // part: its name leaves the title.
    if (!done)
        DropSlideShow();
    UpdateFrameTitle();
    if (m_recording->cast)
        if (const std::optional<std::string> token = m_recording->cast->restoreToken(
                m_recording->castWindow ? PortalScreenCast::kWindow : PortalScreenCast::kMonitor))
            WriteSetting(castToken(m_recording->castWindow), *token);
    if (ended == RecordingControl::Ended::Declined) {
        // The user's choice at the desktop's chooser, as a stop before the
        // start: no message box. (The message pane is 316 pixels wide beside
        // the window tabs.)
        m_recording->NoteNothingRecorded(*m_statusBar, "Screen choice cancelled: nothing was recorded.");
        return;
    }
    if (!done)
        return;
    msglog_add("main frame: recording done, opening %s\n", done->projectPath.c_str());
    if (done->saved && OpenProjectFile(done->projectPath, true, done->createdFiles)) {
        m_recording->DropNothingRecordedNote(*m_statusBar);
        // The recording is on disk: it is a recent project from now on.
        AddRecentFile(done->projectPath);
        BuildRecentFilesMenu();
        m_recording->control->ProjectOpened();
        SlideShowProjectOpened();
        UpdateFrameTitle();
        return;
    }
    // A recording that was saved but cannot be opened says which file and why.
    std::string text = Translated("Capture ERROR!");
    if (done->saved) {
        text += '\n';
        text += OpenErrorText(done->projectPath, openFailure());
    }
    ShowMainMessageBox(text, MB_OK);
}

std::string CMainFrame::RecordingTitleName() const
{
    if (const std::string show = SlideShowTitleName(); !show.empty())
        return show;
    if (!m_recording || !m_recording->control)
        return {};
    const RecordingControl& control = *m_recording->control;
    const int state = control.state();
    if (state == kRecordArmed || state == kRecording || state == kRecordPaused)
        return control.armedCapture().projectName;
    return {};
}

} // namespace kv
