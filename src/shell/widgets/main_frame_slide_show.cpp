// The main frame's side of recording a slide show that the presentation
// add-in runs.
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "dialogs/widgets/options/addin_msg_dlg.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "shell/recording/recording_control.h"
#include "shell/recording/recording_hotkeys.h"
#include "shell/shell_messages.h"
#include "shell/slide_show/slide_show.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <system_error>

namespace kv {

// State of one slide show, from the begin request until its project opens or the show is dropped.
// A null pointer to it in the frame means no show is pending, so the later steps test that first.
struct FrameSlideShow {
    SlideShowProject project;
    Rect rect { 0, 0, 640, 480 };
    bool active = false; // from the begin request until its project opened
    QPointer<QDialog> note;
    std::unique_ptr<SlideShowHandshake> handshake;
};

// Deletion has to happen here, where FrameSlideShow is a complete type.
void FrameSlideShowDeleter::operator()(FrameSlideShow* show) const
{
    delete show;
}

void CMainFrame::OnBeginSlideShow()
{
    RecordingControl& control = recordingControl();
    // The handshake exists only after the note has closed, or at once when there is no note, so it
    // marks a show that is already past its introduction.
    if (control.running() || (m_slideShow && m_slideShow->handshake)) {
        msglog_add("main frame: a slide show was asked to start while a recording is on; ignored\n");
        return;
    }
    // The add-in's process wrote its settings: read them as they are now.
    profile().sync();
    std::string why;
    std::optional<SlideShowProject> project = CreateSlideShowProject(SlideShowBaseFolder(), why);
    if (!project) {
        ShowMainMessageBox(
            Translated("The slide-show project folder could not be created:") + "\n" + why, MB_OK);
        return;
    }
    // Replaced only once the project folder exists, so a failed creation leaves the frame's state
    // as it was.
    m_slideShow.reset(new FrameSlideShow);
    m_slideShow->project = *project;
    m_slideShow->active = true;

    LoadRecordSettings();
    m_record.isRecordSound = ReadSetting(setting::record_sound);
    RegisterRecordHotkeys();
    UpdateFrameTitle();

    const SlideShowStart start
        = PlanSlideShowStart(ReadSetting(setting::ppt_showmode), ReadSetting(setting::ppt_show_note));
    const bool atOnce = start.startAtOnce;
    // Runs directly or when the note closes, whatever the note's result. The show may have been
    // dropped while the note was open, hence the check.
    auto handshake = [this, atOnce] {
        if (!m_slideShow)
            return;
        m_slideShow->handshake
            = std::make_unique<SlideShowHandshake>([this, atOnce](bool) { SlideShowReady(atOnce); });
        m_slideShow->handshake->start();
    };
    if (start.note != SlideShowStart::NoNote) {
        CAddinMsgDlgBase* note = start.note == SlideShowStart::HotkeyNote
            ? static_cast<CAddinMsgDlgBase*>(new CAddinMsgDlg(
                HotkeyShownName(recordingHotkeys(), 0), HotkeyShownName(recordingHotkeys(), 1)))
            : new CAddinMsgDlg2;
        TranslateWindow(note);
        connect(note, &QDialog::finished, this, handshake);
        m_slideShow->note = note;
        note->show();
        // Centres the note by subtracting its own midpoint: on a 1920x1080 screen at 0,0 a 400x200
        // note gets 959,539 minus 199,99, which is 760,440.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            note->move(screen->geometry().center() - note->rect().center());
        note->raise();
        note->activateWindow();
    } else {
        handshake();
    }
    hide();
    // The tip is needed only when the user has to start the recording by hotkey.
    if (!atOnce && ReadSetting(setting::record_tips) == 1)
        ShowHotkeyTip(0);
}

void CMainFrame::SetSlideShowRect()
{
    if (!m_slideShow)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    m_slideShow->rect = SlideShowRect({ geometry.width(), geometry.height() });
}

// Called by the handshake, whose bool result is ignored, so arming goes ahead for either value.
void CMainFrame::SlideShowReady(bool startAtOnce)
{
    if (!m_slideShow)
        return;
    SetSlideShowRect();
    ArmedCapture capture;
    capture.projectName = m_slideShow->project.name;
    capture.projectFolder = m_slideShow->project.folder.string();
    capture.mode = CaptureRequest::kArea;
    capture.area = m_slideShow->rect;
    capture.folderExisted = false;
    const Rect& r = capture.area;
    // Logged before the move below, because r refers into capture.
    msglog_add("main frame: slide show armed for %s, area %d,%d,%d,%d\n", capture.projectFolder.c_str(),
        r.left, r.top, r.right, r.bottom);
    recordingControl().Arm(std::move(capture));
    // Posted rather than called, so the start is handled from the message queue after arming, by
    // the same path as the hotkey.
    if (startAtOnce)
        PostMessage(m_windowId, WM_HOTKEY, HOTKEY_START_STOP, 0);
}

void CMainFrame::OnEndSlideShow()
{
    RecordingControl& control = recordingControl();
    // The hotkey message is a toggle, so here it stops the recording. The show's state is kept, as
    // SlideShowProjectOpened still needs it.
    if (control.running()) {
        PostMessage(m_windowId, WM_HOTKEY, HOTKEY_START_STOP, 0);
        return;
    }
    // Never started: nothing is recorded, and the empty project folder goes.
    DropSlideShow();
    if (control.armed())
        control.StopRecording();
    UpdateFrameTitle();
    OnPopup();
}

void CMainFrame::DropSlideShow()
{
    if (!m_slideShow)
        return;
    // The QPointer is null if the note has already been destroyed.
    if (m_slideShow->note)
        m_slideShow->note->deleteLater();
    std::error_code ec;
    // With the error code overload a failure does not throw, and a folder that holds files simply
    // stays.
    std::filesystem::remove(m_slideShow->project.folder, ec); // only while empty
    m_slideShow.reset();
}

void CMainFrame::SlideShowProjectOpened()
{
    if (!m_slideShow || !m_slideShow->active)
        return;
    // Resets directly instead of through DropSlideShow, which would also try to remove the project
    // folder.
    m_slideShow.reset();
    if (ReadSetting(setting::ppt_hidemouse) != 1)
        return;
    if (CCamView* view = activeView()) {
        view->SetCursorTrackVisible(false);
        view->SetModified(true);
    }
}

// Gives an empty string when no show is pending.
std::string CMainFrame::SlideShowTitleName() const
{
    return m_slideShow && m_slideShow->active ? m_slideShow->project.name : std::string();
}

} // namespace kv
