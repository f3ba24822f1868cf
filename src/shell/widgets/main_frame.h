// The main frame: the program's top-level window with its menus, toolbars,
// status bar, workspace, timeline bar and tray icon; it also keeps the group
// library and the recording settings between runs. One instance per run,
// created by start-up; everything here runs on the GUI thread, and workers
// reach the frame only by posting window messages to windowId().
#pragma once

#include "platform/message_bus.h"
#include "shell/commands/command_table.h"
#include "shell/group_library.h"
#include "shell/open_file_request.h"
#include "shell/widgets/msg_dlg.h"

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMessageBox;
class QToolBar;

namespace kv {

class CCamView;
class CMDICamChild;
class CMyStatusBar;
struct RecordingHotkeys;
class CommandUi;
class FrameTrayIcon;
class RecentProjects;
class glimpser;
class RecordingControl;
struct FrameRecording;
struct FrameRecordingDeleter {
    void operator()(FrameRecording* recording) const;
};
struct FrameSlideShow;
struct FrameSlideShowDeleter {
    void operator()(FrameSlideShow* show) const;
};

// The recording hotkeys and capture settings (profile section `application`).
struct RecordSettings {
    int beginAc = 2; // modifier code of the start/stop hotkey
    int beginKey = 83; // virtual key of the start/stop hotkey ("S")
    int endAc = 2; // modifier code of the pause/resume hotkey
    int endKey = 80; // virtual key of the pause/resume hotkey ("P")
    int isRecordSound = 0;
    int captureRate = 5; // frames per second
    // The microphone's format (profile section `config`).
    int soundBits = 16;
    int soundRate = 22050;
    int soundSource = 1; // 1 microphone, 0 the computer's output, 2 as it is
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Builds the whole frame (bars, tray, settings, group library); the
    // window is not shown yet.
    CMainFrame();
    // Saves the group library and the recording settings.
    ~CMainFrame() override;

    // The frame of this run; null before it exists and after it is gone.
    static CMainFrame* instance();

    // The id under which the frame receives window messages (WM_KV_*).
    WindowId windowId() const { return m_windowId; }

    // The program's message box, captioned with the product name unless a
    // caption is given; text and caption are translated. Styles as
    // frame_rules.h: every style without the information icon shows the
    // exclamation icon. Returns IDOK, IDCANCEL, IDRETRY, IDYES or IDNO. GUI
    // thread only.
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption = {});
    // The same box owned by `owner` (may be null).
    static int RunMainMessageBox(QWidget* owner, const std::string& text, unsigned style);
    // The same with a caption of its own (empty: the product name).
    static int RunCaptionedMessageBox(
        QWidget* owner, const std::string& text, unsigned style, const std::string& caption);
    // The box ShowMainMessageBox runs, not yet shown.
    static std::unique_ptr<QMessageBox> BuildMainMessageBox(
        QWidget* owner, const std::string& text, unsigned style, const std::string& caption = {});

    CommandTable& commands() { return m_commands; }
    CommandUi& commandUi() { return *m_commandUi; }
    QMdiArea* workspace() const { return m_workspace; }
    CMyStatusBar* frameStatusBar() const { return m_statusBar; }
    QDockWidget* timelineDock() const { return m_timeline; }
    // The toolbar of a control-bar id (133 main ... 140 window); null for others.
    QToolBar* toolBar(int barId) const;
    const std::map<int, QToolBar*>& toolBars() const { return m_toolBars; }
    // The tray icon (present even on a desktop without a tray, where it shows nowhere).
    FrameTrayIcon* trayIcon() const { return m_tray; }
    // A picture registered at creation under its resource number; null when
    // its file was missing.
    QImage registeredPicture(int resource) const;
    QMenu* trayMenu() const { return m_trayMenu; }

    // The status window shown during long operations.
    void ShowStatusWindow(const QString& text);
    void HideStatusWindow();
    CMSGDlg* statusWindow() const { return m_statusWindow; }
    void ShowTrayBalloon(const QString& title, const QString& text, int timeoutMs);

    // Group library in the data folder: loaded at creation, saved at destruction.
    GroupLibrary& groupLibrary() { return *m_groups; }
    bool LoadGroupLibrary();
    void SaveGroupLibrary(bool free);

    const RecordSettings& recordSettings() const { return m_record; }
    void LoadRecordSettings();
    void SaveRecordSettings();

    // Project windows in opening order. The frame lists them in the Window
    // menu; it does not own them (the workspace does).
    void AddProjectWindow(QMdiSubWindow* window);
    void RemoveProjectWindow(QMdiSubWindow* window);
    const std::vector<QMdiSubWindow*>& projectWindows() const { return m_projectWindows; }
    // Rebuilds the windows' list at the end of the Window menu.
    void BuildWindowMenu();
    QMenu* windowMenu() const;
    // Adds (on) or removes the "*" at the end of the active project window's title.
    void SetModifiedMark(bool on);

    // Translates the title, menus, toolbars, timeline bar and status bar
    // again after the translation table changed.
    void Retranslate();
    // Brings the main window back to the front.
    void OnPopup();
    // Sets the frame's title from what it tells (ComposeFrameTitle): the
    // recording armed or running, the loading screen, the active project
    // window. Called wherever one of those changes.
    void UpdateFrameTitle();
    // Tells the frame that playback started or stopped; any thread.
    void PostPlayStateChanged() const;
    // The Play button shows the pause picture and the Control menu's Play
    // item the Pause text while the active project plays; the play picture
    // and text otherwise.
    void UpdatePlayButton();

    // Texts of the Control menu's Play item in its two roles.
    const QString& playText() const { return m_playText; }
    const QString& pauseText() const { return m_pauseText; }

    // Opens a project file in a new project window; false when the file
    // could not be read (nothing is shown then). A new recording's window
    // remembers the files the recording created: closing it unsaved with No
    // deletes those files only (see discard_recording.h).
    bool OpenProjectFile(
        const std::string& path, bool newRecording, const std::vector<std::string>& createdFiles = {});
    // Why the last OpenProjectFile failed, for the user; empty after one
    // that opened its project.
    const std::string& openFailure() const { return m_openFailure; }
    // "Open file error!" with the file's path and the reason on lines of
    // their own.
    static std::string OpenErrorText(const std::string& path, const std::string& why);
    // Activates the window that shows this project already (the path compared
    // without regard to case), or opens it and puts it at the head of the
    // recent list; a file that cannot be read gives "Open file error!" with
    // the file's path and the reason. A request made while another is being
    // opened (from inside its box) waits for it; the failures of the requests
    // that waited share one box.
    void OpenProjectByPath(const std::string& path);
    // File > Open: the Open dialog, starting in `default_project_dir`.
    void OnFileOpen();
    // A recent-projects item (104 = the newest); nothing beyond the list.
    void OnRecentFile(int id);
    // The sample projects (364 to 367) of the program folder.
    void OnOpenSample(int id);
    // A file dropped on the window at a point of the frame: the active
    // view takes a picture as a new picture object there (after its dialog);
    // any other file, or any file without a project open, is opened as a
    // project.
    void OnDropFiles(const std::string& path, QPoint at);
    // WM_KV_OPENFILE: opens the path that came with the message.
    void OnOpenFileMessage(uintptr_t ticket);
    // File > Save: saves the active project when it has unsaved changes.
    void SaveActiveProject();
    // File > Save as: asks for a path and saves the active project there.
    void OnFileSaveAs();
    // Saves the active project as <folder of path>/<name>/<name>.kvr, where
    // name is the path's base name, with copies of its sound files (the old
    // folder keeps its own). False when it was not saved; the project then
    // stays where it was. Either way the project is put at the head of the
    // recent list. The modified mark stays as it is.
    bool SaveActiveProjectAs(const std::string& path);
    // Save as for that window's project: the window becomes the active one
    // and the Save-as dialog asks where; true when it was saved there.
    bool SaveProjectAsAsked(CMDICamChild* window);

    // The recent-projects list: loaded at creation, saved at destruction,
    // shown in the File menu (ids 104 and up, newest first).
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void BuildRecentFilesMenu();
    const std::vector<std::string>& recentFiles() const;

    // The active project window, its view and document; null while no
    // project window is active.
    CMDICamChild* activeProjectWindow() const { return m_activeChild; }
    CCamView* activeView() const;
    glimpser* currentDocument() const;
    // Called by a project window on its way out.
    void ProjectWindowGone(CMDICamChild* window);

    // Recording (main_frame_recording.cpp). File > New runs the new-project
    // wizard and arms a recording; the start, pause, resume and stop
    // commands and the two hotkeys drive it; when it is done its project is
    // opened with OpenProjectFile.
    void OnFileNew();
    void StartRecording();
    // The recording's screen gave its first picture: it is recording now.
    void OnRecordingStarted();
    // Ends a recording; gives up one armed or still starting.
    void StopRecording();
    void PauseRecording();
    void ResumeRecording();
    void OnHotKey(int id);
    // Takes the two recording hotkeys from the desktop; false (after a
    // message naming the refused combination) when a key grab was refused.
    // A desktop portal that binds a key or not has the last word, with no
    // message: a key it did not bind shows as not bound, and the recording
    // window is there to start and stop.
    bool RegisterRecordHotkeys();
    // False on a desktop that offers no hotkeys (no X11 display, or a
    // Wayland desktop whose portal has no global shortcuts): the recording
    // is then driven from the commands and the recording window only.
    bool HotkeysAvailable();
    // What the desktop took of the two hotkeys, with their names.
    RecordingHotkeys recordingHotkeys() const;
    // The recording window's line about the hotkeys: their names, "not
    // bound" for one the desktop did not bind, or that there are none.
    QString RecordingHotkeysText() const;
    // With the hotkey taken, the tray tip that names it (0 start/stop,
    // 1 pause/resume); nothing otherwise.
    void ShowHotkeyTip(int which);
    // The hotkey's text: 0 start/stop, 1 pause/resume.
    std::string GetHotkeyText(int which) const;
    RecordingControl& recordingControl();

    // Slide-show recording (main_frame_slide_show.cpp). The add-in's begin
    // request makes a "PPT<n>" project, shows the reminder when asked to,
    // waits (without blocking) for the add-in to store the show's rectangle
    // and arms a recording of it, started at once or by the hotkey; the end
    // request stops it, or disarms a recording that never started.
    void OnBeginSlideShow();
    void OnEndSlideShow();
    // The capture rectangle from the values the add-in stored.
    void SetSlideShowRect();
    RecordSettings& recordSettingsForEdit() { return m_record; }

    // The context menu over the bars: the bars the user shows and hides (the
    // standard, edit, layer and window toolbars and the time line), checked
    // while shown. The align, crop and loading-screen toolbars come and go
    // with what is being edited. The caller owns the menu.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The name of the project a recording or slide show is armed for or
    // records; empty while none is.
    std::string RecordingTitleName() const;
    std::string SlideShowTitleName() const;
    // The title without the window that is going.
    void UpdateFrameTitle(const QMdiSubWindow* leaving);
    // Opens or activates the project at path; why it could not, or none.
    std::optional<std::string> OpenOneProject(const std::string& path);
    void ReportOpenFailures(const std::vector<ProjectOpenQueue::Failure>& failures);
    void CreateBars();
    void CreateTray();
    void InstallFrameCommands();
    void SaveBarState();
    void RestoreBarState();
    void OnMessage(const Message& message);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void CreateTabStrip();
    void InitRecording();
    void CreateRecordingWindow();
    // True when the message belonged to the recording.
    bool OnRecordingMessage(const Message& message);
    void OnRecordDone();
    // A slide-show recording's project was opened: its mouse track is hidden
    // when `ppt_hidemouse` is 1.
    void SlideShowProjectOpened();
    // Lets go of a slide show whose recording never made a project: its
    // note goes, and its project folder while still empty.
    void DropSlideShow();
    void SlideShowReady(bool startAtOnce);
    void ActivateProjectWindow(size_t index);

    WindowId m_windowId = 0;
    CommandTable m_commands;
    CommandUi* m_commandUi = nullptr;
    QMdiArea* m_workspace = nullptr;
    CMyStatusBar* m_statusBar = nullptr;
    QDockWidget* m_timeline = nullptr;
    std::map<int, QToolBar*> m_toolBars;
    std::map<int, QImage> m_pictures;
    QMenu* m_trayMenu = nullptr;
    FrameTrayIcon* m_tray = nullptr;
    QPointer<CMSGDlg> m_statusWindow;
    std::unique_ptr<GroupLibrary> m_groups;
    RecordSettings m_record;
    std::vector<QMdiSubWindow*> m_projectWindows;
    std::string m_openFailure; // why the last OpenProjectFile failed, for the user
    // OpenProjectByPath's requests.
    ProjectOpenQueue m_projectsToOpen { [this](const std::string& path) { return OpenOneProject(path); },
        [this](const std::vector<ProjectOpenQueue::Failure>& failures) { ReportOpenFailures(failures); } };
    std::vector<QAction*> m_windowListActions;
    QString m_playText;
    QString m_pauseText;
    QIcon m_playIcon; // null when the toolbar's picture is missing
    QIcon m_pauseIcon;
    CMDICamChild* m_activeChild = nullptr; // cleared by ProjectWindowGone
    std::unique_ptr<RecentProjects> m_recent;
    std::vector<QAction*> m_recentActions;
    std::unique_ptr<FrameSlideShow, FrameSlideShowDeleter> m_slideShow;
    // Last, so that a running recording ends before the rest of the frame goes.
    std::unique_ptr<FrameRecording, FrameRecordingDeleter> m_recording;
};

} // namespace kv
