// The main frame's project files: opening projects into project windows,
// saving them, and the recent-projects list of the File menu.
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "dialogs/widgets/program_object_dialogs.h"
#include "dialogs/widgets/save_as/project_location_dlg.h"
#include "objects/editing_view.h"
#include "objects/project_named_files.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/open_file_request.h"
#include "shell/project/copy_project_files.h"
#include "shell/project/project_path.h"
#include "shell/project/recent_projects.h"
#include "shell/widgets/file_dialog_columns.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/mdi_tab_wnd.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// Paths from the Open dialog, the recent list, drops and window messages go into the queue
// m_projectsToOpen, while samples and finished recordings call OpenProjectFile directly.
// OpenOneProject settles one path: it brings up the window that has the project already, or loads
// it through OpenProjectFile, which leaves the reason for a failed load in m_openFailure.
// OnSubWindowActivated keeps m_activeChild current, and activeView, currentDocument and the save
// methods all start from it. Save As moves a project to a folder of its own with the files it
// uses, and undoes that if the save fails. A change to m_recent shows in the menu only after
// BuildRecentFilesMenu.
constexpr const char* kOpenFilter = "Kelvaro files (*.kvr)|*.kvr|All Files (*.*)|*.*||";

struct Sample {
    int command;
    const char* path;
};
// Menu command ids with paths relative to the program folder; OnOpenSample ignores an id that has
// no row here.
constexpr Sample kSamples[] = {
    { 364, "samples/GameMine/GameMine.kvr" },
    { 365, "samples/record/record.kvr" },
    { 366, "samples/Mask/Mask.kvr" },
    { 367, "samples/Alpha/Alpha.kvr" },
};

} // namespace

std::string CMainFrame::OpenErrorText(const std::string& path, const std::string& why)
{
    // Qualified because the member's own name hides the free function, which takes a list: a
    // single failure goes in as a list of one.
    return kv::OpenErrorText({ ProjectOpenQueue::Failure(path, why) });
}

namespace {

// Works on the text of the path only, so the file need not exist and symbolic links are not
// resolved: "/work/a/../b/x.kvr" becomes "/work/b/x.kvr". If no absolute path can be had, the path
// is tidied as given.
std::string Normalised(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : full).lexically_normal().string();
}

// The project window that shows the project at path, or null.
CMDICamChild* WindowOfProject(const std::vector<QMdiSubWindow*>& windows, const std::string& path)
{
    const std::string wanted = Normalised(path);
    for (QMdiSubWindow* window : windows) {
        auto* child = qobject_cast<CMDICamChild*>(window);
        // The cast gives null for a subwindow of another kind, and a window without a document
        // shows no project, so neither can match.
        if (child && child->view()->GetDocument() && SameProjectPath(child->ProjectPath(), wanted))
            return child;
    }
    return nullptr;
}

} // namespace

void CMainFrame::CreateTabStrip()
{
    auto* strip = new CMdiTabWnd(m_statusBar);
    strip->SetCommandHandler([this](int command) { m_commands.Run(command); });
    m_statusBar->SetTabStrip(strip);
}

// True means that the document was loaded and has its window, even if AttachDocument then fails;
// in that case only the activation and the first seek are left out. False leaves no window behind,
// and the reason is in m_openFailure. It does not look for a window that shows the project
// already: OpenOneProject does that before it calls.
bool CMainFrame::OpenProjectFile(
    const std::string& path, bool newRecording, const std::vector<std::string>& createdFiles)
{
    auto document = std::make_unique<glimpser>();
    // Callers read this after a failure, so the reason of an earlier attempt must not linger.
    m_openFailure.clear();
    try {
        if (!document->load(path)) {
            m_openFailure = document->loadFailure();
            return false;
        }
    } catch (const std::exception& e) {
        msglog_add("opening %s failed: %s\n", path.c_str(), e.what());
        // The document's own account of the failure is preferred; the exception's text stands in
        // when it gave none.
        m_openFailure = document->loadFailure().empty() ? std::string(e.what()) : document->loadFailure();
        return false;
    }
    document->new_recording = newRecording ? 1 : 0;
    // Copied now because the document moves into the window below and the local pointer is null
    // from then on.
    const std::string name = document->name;

    auto* child = new CMDICamChild(*this, std::move(document), createdFiles);
    child->setWindowIcon(windowIcon());
    m_workspace->addSubWindow(child);
    m_commandUi->GiveUpCommandKeys(child);
    AddProjectWindow(child);
    // The tab's handler may be called after the window is gone; the QPointer is null by then and
    // the click does nothing.
    QPointer<CMDICamChild> guarded(child);
    child->SetTab(m_statusBar->AddTab(QString::fromStdString(ShownName(name)), [this, guarded] {
        if (guarded) {
            m_workspace->setActiveSubWindow(guarded);
            guarded->setFocus();
        }
    }));
    const bool attached = child->AttachDocument();
    child->SetTitle(name);
    child->showMaximized();
    if (attached) {
        m_workspace->setActiveSubWindow(child);
        // With a timeline strip the position is set through it; without one the view is sent there
        // directly.
        if (TimelineStrip* strip = CurrentTimelineStrip())
            strip->SetPosition(child->view()->GetPosition(), true);
        else
            child->view()->Seek(child->view()->GetPosition());
    }
    BuildWindowMenu();
    return true;
}

void CMainFrame::OpenProjectByPath(const std::string& path)
{
    m_projectsToOpen.Add(path);
}

// Returns nothing on success and the reason on failure. A project that is open already counts as
// success: its window comes forward, and the recent list stays as it is.
std::optional<std::string> CMainFrame::OpenOneProject(const std::string& path)
{
    if (CMDICamChild* child = WindowOfProject(m_projectWindows, path)) {
        m_workspace->setActiveSubWindow(child);
        return std::nullopt;
    }
    bool opened = false;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // The reason is prepared for the case that no load is tried: a folder's path gives the first
    // text, an empty or missing path the second. Once OpenProjectFile has run, its own reason
    // replaces this one.
    std::string why = std::filesystem::exists(status) ? Translated("The file is not a regular file.")
                                                      : Translated("The file does not exist.");
    if (!path.empty() && std::filesystem::is_regular_file(status)) {
        try {
            opened = OpenProjectFile(path, false, {});
            why = m_openFailure;
        } catch (const std::exception& e) {
            msglog_add("opening %s failed: %s\n", path.c_str(), e.what());
            why = e.what();
        }
    }
    if (!opened) {
        msglog_add("main frame: the project could not be opened: %s: %s\n", path.c_str(), why.c_str());
        return why;
    }
    AddRecentFile(path);
    BuildRecentFilesMenu();
    return std::nullopt;
}

void CMainFrame::ReportOpenFailures(const std::vector<ProjectOpenQueue::Failure>& failures)
{
    appServices().ShowMainMessageBox(kv::OpenErrorText(failures), 0);
}

void CMainFrame::OnFileOpen()
{
    std::string start = ReadFileNameSetting(
        setting::default_project_dir, appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string());
    // The filter is translated as one string, bars included, and only then turned into the form
    // Qt's dialog takes.
    QFileDialog dialog(this, QString(), QString::fromStdString(start),
        QString::fromStdString(QtFileFilter(Translated(kOpenFilter))));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("kvr"));
    FitFileDialogDateColumn(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string chosen = dialog.selectedFiles().first().toStdString();
    OpenProjectByPath(chosen);
    // A project opened here moves the folder the next new project and the
    // next Open start in; a file that is no project (a damaged one, say)
    // leaves it where it was.
    if (WindowOfProject(m_projectWindows, chosen))
        WriteFileNameSetting(setting::default_project_dir, DefaultProjectDirFor(chosen));
}

void CMainFrame::OnRecentFile(int id)
{
    // An empty path means that the command stands for no entry, and nothing is opened.
    const std::string path = m_recent->PathOfCommand(id);
    if (!path.empty())
        OpenProjectByPath(path);
}

void CMainFrame::OnOpenSample(int id)
{
    for (const Sample& sample : kSamples) {
        if (sample.command != id)
            continue;
        // A sample opens as a copy: the program folder's file is never
        // written, and the first save asks where the project goes.
        const std::string path = (appServices().GetProgramFolder() / sample.path).string();
        // Called directly, not through the queue, so a sample is neither matched against the open
        // windows nor put in the recent list.
        if (!OpenProjectFile(path, false)) {
            appServices().ShowMainMessageBox(OpenErrorText(path, m_openFailure), MB_OK);
            return;
        }
        if (m_activeChild)
            m_activeChild->SetSampleCopy(true);
    }
}

// With a project open, the file is first offered to the view as a picture; if the view does not
// insert it, or no project is open, it is treated as a project file.
void CMainFrame::OnDropFiles(const std::string& path, QPoint at)
{
    if (CCamView* view = activeView(); view && view->GetDocument()) {
        // A drop beside the view puts the picture at the view's nearest edge.
        const QRect area = view->viewport()->rect();
        const QPoint local = view->viewport()->mapFrom(this, at);
        // QRect's right and bottom are the last pixels inside. In a viewport 640 wide, a drop at x
        // = 700 becomes 639 and one at x = -12 becomes 0.
        const QPoint inside(std::clamp(local.x(), area.left(), area.right()),
            std::clamp(local.y(), area.top(), area.bottom()));
        ProgramObjectDialogs dialogs(this);
        if (view->InsertImageFile(path, inside, dialogs))
            return;
    }
    OpenProjectByPath(path);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is looked at, here and in dropEvent: of several files dropped together,
    // one is opened.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // Path and point are copied out because the event no longer exists when the queued call runs.
    const std::string path = urls.first().toLocalFile().toStdString();
    const QPoint at = event->position().toPoint();
    // The drag's source waits until the drop returns: the picture dialog
    // opens once it has.
    QMetaObject::invokeMethod(
        this, [this, path, at] { OnDropFiles(path, at); }, Qt::QueuedConnection);
}

void CMainFrame::OnOpenFileMessage(uintptr_t ticket)
{
    // The path travels with the message; a ticket taken already opens nothing.
    const std::optional<std::string> path = TakeOpenFilePath(ticket);
    if (!path)
        return;
    OnPopup();
    OpenProjectByPath(*path);
}

void CMainFrame::SaveActiveProject()
{
    // An unmodified project is not written, and an unmodified sample copy does not ask for a place
    // either.
    if (!m_activeChild || !m_activeChild->view()->GetDocument() || !m_activeChild->view()->IsModified())
        return;
    if (m_activeChild->sampleCopy()) {
        OnFileSaveAs();
        return;
    }
    m_activeChild->SaveProject();
}

void CMainFrame::OnFileSaveAs()
{
    if (currentDocument())
        SaveProjectAsAsked(m_activeChild);
}

// Asks for the new place of any project window, not just the active one. False means that nothing
// was saved, whether the user cancelled, the window could not be made active or the save failed.
bool CMainFrame::SaveProjectAsAsked(CMDICamChild* window)
{
    if (!window)
        return false;
    // SaveActiveProjectAs works on m_activeChild, so the window has to be the active one first.
    // The second check stops the save if the activation did not take effect, as another project
    // would be saved instead.
    if (window != m_activeChild)
        m_workspace->setActiveSubWindow(window);
    if (window != m_activeChild)
        return false;
    CSaveAsDlg dialog(this);
    TranslateWindow(&dialog);
    return dialog.exec() == QDialog::Accepted && SaveActiveProjectAs(dialog.path() + ".kvr");
}

// The project gets a folder named after the chosen file: "/work/Demo.kvr" gives the folder
// "/work/Demo" and the project name "Demo". An empty choice saves nothing and returns false.
bool CMainFrame::SaveActiveProjectAs(const std::string& chosen)
{
    CMDICamChild* child = m_activeChild;
    glimpser* document = currentDocument();
    if (!document)
        return false;
    bool saved = false;
    if (!chosen.empty()) {
        const std::filesystem::path path = chosen;
        const std::string oldFolder = document->folder;
        const std::string oldName = document->name;
        const std::filesystem::path newFolder = path.parent_path() / path.stem();
        std::error_code ec;
        // False when the folder existed already, which keeps the clean-up after a failed save from
        // removing a folder that this call did not make.
        const bool madeFolder = std::filesystem::create_directories(newFolder, ec);
        if (ec) {
            appServices().ShowMainMessageBox(
                "Cannot create the folder " + ShownName(newFolder.string()) + ": " + ec.message(), 0);
        } else {
            // The sound files go first, so that the saved project finds them;
            // those the undo and redo steps name go too, so that a step
            // taken back or given again after the save finds its sound.
            std::vector<std::string> files;
            if (ProjectObjects* objects = projectObjectsOf(*document))
                files = FilesToCarry(*objects);
            if (!document->sound_file.empty())
                files.push_back(document->sound_file);
            // A file that cannot be copied is logged and does not stop the save.
            const ProjectFilesCopy copy = CopyProjectFiles(oldFolder, newFolder, files);
            for (const std::string& failed : copy.failed)
                msglog_add(
                    "save as: %s could not be copied to %s\n", failed.c_str(), newFolder.string().c_str());
            // Where the new folder held other files of those names, the
            // project uses its copies' names there.
            auto useCopyNames = [&](bool copies) {
                for (const auto& [name, copyName] : copy.renamed) {
                    const std::string& from = copies ? name : copyName;
                    const std::string& to = copies ? copyName : name;
                    if (ProjectObjects* objects = projectObjectsOf(*document))
                        RenameCarriedFile(*objects, from, to);
                    if (document->sound_file == from)
                        document->sound_file = to;
                }
            };
            useCopyNames(true);
            document->folder = newFolder.string();
            document->name = path.stem().string();
            saved = document->save();
            if (saved) {
                // The project is now the saved one under its new name.
                child->view()->SetModified(false);
                child->SetTitle(document->name);
                child->SetSampleCopy(false);
            } else {
                // The project stays where it was, so that a later Save writes
                // there, and the new place loses what was copied for it.
                document->folder = oldFolder;
                document->name = oldName;
                useCopyNames(false);
                // Only files made by this copy are removed. Errors land in ec and are ignored, so
                // the clean-up cannot throw.
                for (const std::filesystem::path& file : copy.made)
                    std::filesystem::remove(file, ec);
                if (madeFolder)
                    std::filesystem::remove(newFolder, ec); // only while empty
            }
        }
    }
    // A sample's copy that was not saved elsewhere stays out of the list.
    if (!child || !child->sampleCopy()) {
        // Read after the save, so the path is the new one on success and the old one when folder
        // and name were put back.
        AddRecentFile(document->file_path().string());
        BuildRecentFilesMenu();
    }
    return saved;
}

// Changes the list alone; callers follow with BuildRecentFilesMenu.
void CMainFrame::AddRecentFile(const std::string& path)
{
    m_recent->Add(path);
}

void CMainFrame::RemoveRecentFile(const std::string& path)
{
    m_recent->Remove(path);
}

const std::vector<std::string>& CMainFrame::recentFiles() const
{
    return m_recent->entries();
}

void CMainFrame::LoadRecentFiles()
{
    m_recent->Load();
    if (!m_recent->entries().empty())
        BuildRecentFilesMenu();
}

void CMainFrame::SaveRecentFiles()
{
    if (!m_recent->Save())
        msglog_add("main frame: the recent projects could not be written to the profile\n");
}

// Replaces the whole block of recent items. The old ones go first, so the positions looked up
// below count only the fixed items, and an empty list leaves neither entries nor separator.
void CMainFrame::BuildRecentFilesMenu()
{
    QAction* fileItem = menuBar()->actions().value(0);
    QMenu* file = fileItem ? fileItem->menu() : nullptr;
    if (!file)
        return;
    for (QAction* a : m_recentActions) {
        file->removeAction(a);
        // Deletion waits for the event loop, since a rebuild can be set off by the very item that
        // was clicked.
        a->deleteLater();
    }
    m_recentActions.clear();
    const std::vector<std::string>& entries = m_recent->entries();
    if (entries.empty())
        return;

    // After "Convert swf to exe..." and the separator that follows it: the
    // entries newest first, then a separator of their own.
    const QList<QAction*> items = file->actions();
    const qsizetype convert = items.indexOf(m_commandUi->action(ID_CONVERT_SWF));
    // Two places on from the command, past its separator. If the command is not in the menu, or
    // nothing follows the separator, this is null and insertActions appends at the end.
    QAction* before = convert >= 0 ? items.value(convert + 2) : nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The id holds the entry's position, not its path, so the menu must be rebuilt after the
        // list changes or an item could open another entry.
        const int id = RecentProjects::kFirstCommand + int(i);
        auto* a = new QAction(QString::fromStdString(RecentMenuText(entries[i])), file);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnRecentFile(id); });
        m_recentActions.push_back(a);
    }
    auto* separator = new QAction(file);
    separator->setSeparator(true);
    m_recentActions.push_back(separator);
    file->insertActions(before, QList<QAction*>(m_recentActions.begin(), m_recentActions.end()));
}

// Null also when the active window has no document, so callers may use the view's document without
// a check of their own.
CCamView* CMainFrame::activeView() const
{
    return m_activeChild && m_activeChild->view()->GetDocument() ? m_activeChild->view() : nullptr;
}

glimpser* CMainFrame::currentDocument() const
{
    CCamView* view = activeView();
    return view ? view->GetDocument() : nullptr;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // While the program itself is inactive the workspace reports no active
    // window; its current one stays the active project.
    if (!window && m_workspace->currentSubWindow())
        return;
    // Null for no window and for one that is not a project window; m_activeChild then becomes null
    // too.
    auto* next = qobject_cast<CMDICamChild*>(window);
    if (next == m_activeChild)
        return;
    if (m_activeChild)
        m_activeChild->Deactivate();
    // Set between the two calls, so that Activate runs with the frame already naming the new
    // window as active.
    m_activeChild = next;
    if (next)
        next->Activate();
    UpdatePlayButton();
}

// The window gets no Deactivate call here; the frame only drops its references, so that activeView
// does not reach for a window that is gone.
void CMainFrame::ProjectWindowGone(CMDICamChild* window)
{
    if (m_activeChild == window)
        m_activeChild = nullptr;
    RemoveProjectWindow(window);
}

} // namespace kv
