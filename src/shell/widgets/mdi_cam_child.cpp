/*
 * Runs one project window from construction to close: it builds the view between its rulers, lends
 * the view the document the window owns, and asks about unsaved changes before it lets the window
 * go. AttachDocument connects document and view and starts packing, which a single-shot timer then
 * feeds in slices on the GUI thread. Activate and Deactivate give the view to the shared timeline
 * and take it back, with m_timelineShown recording who has it. Whenever the document is replaced
 * or freed, the timeline must let go first, then the view, and only then may the document go.
 */
#include "shell/widgets/mdi_cam_child.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "export/block_packer.h"
#include "export/export_options.h"
#include "objects/editing_view.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/shown_name.h"
#include "shell/frame_rules.h"
#include "shell/project/close_question.h"
#include "shell/project/discard_recording.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/main_frame_timeline.h"
#include "shell/widgets/my_status_bar.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/rulers.h"

#include <QGridLayout>

#include <QCloseEvent>

namespace kv {

// Only builds the widgets and stores the document; the view shows nothing of it until
// AttachDocument is called.
CMDICamChild::CMDICamChild(
    CMainFrame& frame, std::unique_ptr<glimpser> document, std::vector<std::string> createdFiles)
    : m_frame(&frame)
    , m_document(std::move(document))
    , m_createdFiles(std::move(createdFiles))
{
    setObjectName(QStringLiteral("projectWindow"));
    // An accepted close deletes the window, so the clean-up for closing sits in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    // The rulers take a 16-pixel strip above and to the left of the view.
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* horizontal = new CRuber(true, body);
    horizontal->setFixedHeight(CRuber::kThickness);
    auto* vertical = new CRuber(false, body);
    vertical->setFixedWidth(CRuber::kThickness);
    m_view = new CCamView(body);
    m_view->setObjectName(QStringLiteral("camView"));
    // The horizontal ruler spans both columns and so also covers the corner above the vertical
    // one.
    grid->addWidget(horizontal, 0, 0, 1, 2);
    grid->addWidget(vertical, 1, 0);
    grid->addWidget(m_view, 1, 1);
    setWidget(body);
    m_view->SetRulers(horizontal, vertical);
    connect(m_view, &CCamView::modifiedChanged, this, &CMDICamChild::SetModifiedMark);
    connect(m_view, &CCamView::placementPromptChanged, this, [this] { ShowPlacementPrompt(); });
    // Each slice decides whether another follows, so the timer must not repeat by itself.
    m_gatherTimer.setSingleShot(true);
    connect(&m_gatherTimer, &QTimer::timeout, this, [this] { GatherForPacker(); });
}

CMDICamChild::~CMDICamChild()
{
    // Cancelled at its next block; the window does not wait for it.
    RetirePacker(std::move(m_packer));
    // The timeline lets go of the view before the view and its document go.
    if (m_timelineShown)
        SetTimelineDocument(nullptr);
    // Null once the frame is destroyed or ForgetFrame was called; then there is no list and no tab
    // strip to tell.
    if (m_frame) {
        m_frame->ProjectWindowGone(this);
        if (CMyStatusBar* bar = m_frame->frameStatusBar())
            bar->RemoveTab(m_tab);
    }
    // The view goes with the window after the document: let go of it first.
    m_view->ReleaseDocument();
}

// The old packer is retired and m_packing cleared before anything can fail. After a failure
// PackAheadForStoredOptions therefore does nothing.
bool CMDICamChild::AttachDocument()
{
    RetirePacker(std::move(m_packer));
    m_packing = false;
    if (!m_document || !m_view->SetDocument(m_document.get()) || m_view->GetDocument() != m_document.get())
        return false;
    m_packing = true;
    // Asks for a new packer even if the target equals the last one, since the document itself may
    // be another.
    PackAhead(true);
    return true;
}

void CMDICamChild::PackAheadForStoredOptions()
{
    if (m_packing)
        PackAhead(false);
}

// Compares what the stored options ask for with what was last started. Without anew, an equal
// target leaves the running packer alone; "no target" both times also counts as equal. An
// exception is only logged, because packing ahead is optional.
void CMDICamChild::PackAhead(bool anew)
{
    try {
        const ExportOptions options
            = LoadExportOptions(profile(), *m_document, appServices().GetProgramFolder());
        std::optional<PackAheadTarget> target = PackAheadTargetFor(*m_document, options);
        if (!anew && target == m_packedFor)
            return;
        RetirePacker(std::move(m_packer));
        m_packedFor = std::move(target);
        m_packer = PackAheadFor(*m_document, options, BlockCache::DefaultFolder());
        // A delay of 0 lets the first slice run from the event loop, after the present call has
        // returned.
        if (m_packer && m_packer->Gathering())
            m_gatherTimer.start(0);
    } catch (const std::exception& e) {
        // Short of memory, say: the export packs the blocks itself.
        msglog_add("project window: no packing ahead: %s\n", e.what());
    }
}

// Gathers one slice, then restarts the timer with the delay the packer returned. An empty result,
// or a missing packer or document, ends the chain.
void CMDICamChild::GatherForPacker()
{
    if (!m_packer || !m_document)
        return;
    if (const std::optional<std::chrono::milliseconds> next = m_packer->Gather(*m_document))
        m_gatherTimer.start(*next);
}

std::unique_ptr<glimpser> CMDICamChild::ReplaceDocument(std::unique_ptr<glimpser> next)
{
    // The timeline's rows and the view let go of the old document first.
    if (m_timelineShown)
        SetTimelineDocument(nullptr);
    // The undo steps belong to the old document, so they are dropped while it is still attached.
    m_view->ClearUndo();
    m_view->ReleaseDocument();
    // After the swap next holds the old document, and the return passes its ownership to the
    // caller.
    std::swap(m_document, next);
    AttachDocument();
    // m_timelineShown was left set above, so the timeline comes back only if this window had it
    // before.
    if (m_timelineShown)
        SetTimelineDocument(m_view, 0);
    m_view->Seek(0);
    m_view->SetModified(true);
    return next;
}

std::string CMDICamChild::ProjectPath() const
{
    return m_document ? m_document->file_path().string() : std::string();
}

// m_title and the tab get the name without the mark; only the window title carries it.
void CMDICamChild::SetTitle(const std::string& name)
{
    m_title = ShownName(name);
    setWindowTitle(QString::fromStdString(WithModifiedMark(m_title, m_view->IsModified())));
    if (m_frame && m_tab)
        if (CMyStatusBar* bar = m_frame->frameStatusBar())
            bar->RenameTab(m_tab, QString::fromStdString(m_title));
}

// Starts from m_title each time, so marks cannot pile up in the title.
void CMDICamChild::SetModifiedMark(bool on)
{
    setWindowTitle(QString::fromStdString(WithModifiedMark(m_title, on)));
}

void CMDICamChild::Activate()
{
    // Without a document the timeline is left as it is, but the tab below is still marked active.
    if (m_view->GetDocument()) {
        m_view->SetActive(true);
        // The timeline shows the project that became active and keeps its
        // play position.
        SetTimelineDocument(m_view, m_view->GetPosition());
        m_timelineShown = true;
    }
    if (m_frame)
        if (CMyStatusBar* bar = m_frame->frameStatusBar())
            bar->SetActiveTab(m_tab);
    ShowPlacementPrompt();
}

void CMDICamChild::ShowPlacementPrompt()
{
    // The pane is left alone while this window has nothing to say there.
    const char* prompt = m_view->placementPrompt();
    if (!m_frame || (!prompt && !m_promptShown))
        return;
    if (CMyStatusBar* bar = m_frame->frameStatusBar())
        bar->SetPaneText(prompt ? prompt : "");
    // Remembers that the text in the pane is this window's own, so that it is cleared once and
    // other texts are not wiped.
    m_promptShown = prompt != nullptr;
}

// Takes back only what this window put up, as its two flags tell; a repeated call does not disturb
// another window's timeline or pane text.
void CMDICamChild::Deactivate()
{
    if (m_promptShown && m_frame) {
        if (CMyStatusBar* bar = m_frame->frameStatusBar())
            bar->SetPaneText("");
        m_promptShown = false;
    }
    if (m_timelineShown) {
        SetTimelineDocument(nullptr);
        m_timelineShown = false;
    }
    m_view->SetActive(false);
}

bool CMDICamChild::SaveProject()
{
    if (!m_document)
        return false;
    // Read before save(), because the recent list below depends on what the project was before it
    // was saved.
    const bool wasNew = m_document->new_recording != 0;
    if (!m_document->save())
        return false;
    m_view->SetModified(false);
    SetModifiedMark(false);
    if (wasNew && m_frame) {
        m_frame->AddRecentFile(ProjectPath());
        m_frame->BuildRecentFilesMenu();
    }
    return true;
}

// Ignoring the event keeps the window open; passing it to the base class lets the close, and with
// it the deletion, go ahead.
void CMDICamChild::closeEvent(QCloseEvent* event)
{
    if (!AskAndClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

// Returns true when the window may close. With no unsaved changes no question is put and answer
// stays 0; otherwise CloseStepFor turns the button pressed into one of the steps.
bool CMDICamChild::AskAndClose()
{
    const bool modified = m_view->GetDocument() && m_view->IsModified();
    int answer = 0;
    if (modified) {
        const std::string question = CloseQuestionText(Translated(kCloseQuestion), m_title);
        answer = appServices().ShowMainMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    switch (CloseStepFor(modified, answer)) {
    case CloseStep::Close:
        return true;
    case CloseStep::SaveThenClose:
        // The window's own project, whichever window is active. A project
        // that could not be saved stays open, so nothing is lost. A sample's
        // copy is saved where the user says.
        if (m_sampleCopy) {
            if (!m_frame || !m_frame->SaveProjectAsAsked(this))
                return false;
            return true;
        }
        if (!SaveProject())
            return false;
        // SaveProject lists only new recordings, so this brings a project that was already on disk
        // into the recent list too.
        if (m_frame) {
            m_frame->AddRecentFile(ProjectPath());
            m_frame->BuildRecentFilesMenu();
        }
        return true;
    case CloseStep::DiscardThenClose:
        Discard();
        return true;
    case CloseStep::Keep:
        return false;
    }
    // Reached only by a value outside the cases above; the window then stays open.
    return false;
}

// Needs a document. New shape files are deleted for any project, but the recording's own files
// only while it is still a new recording.
void CMDICamChild::Discard()
{
    if (ProjectObjects* objects = projectObjectsOf(*m_document))
        objects->Shapes().DeleteNewFiles();
    // A project that is not a new recording keeps its files; discarding then loses just the
    // unsaved changes.
    if (m_document->new_recording == 0)
        return;
    const DiscardResult result = DiscardNewRecording(m_document->folder, m_createdFiles);
    for (const auto& kept : result.kept)
        msglog_add("discarded recording: %s stays\n", kept.string().c_str());
    // A recording whose project file went leaves the recent list with it.
    std::error_code ec;
    // With an error code exists() does not throw; it returns false on an error, so a path that
    // cannot be checked is treated as gone.
    if (m_frame && !std::filesystem::exists(ProjectPath(), ec)) {
        m_frame->RemoveRecentFile(ProjectPath());
        m_frame->BuildRecentFilesMenu();
    }
}

} // namespace kv
