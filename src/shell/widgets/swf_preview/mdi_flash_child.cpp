/*
 * Shows one movie at a time in an MDI child that takes the frame's editing bars away while it is
 * active. OpenSwfPreview() finds or makes the window and loads the movie; the workspace's
 * subWindowActivated signal drives Activated(), which hides or restores the bars and tells the
 * information bar. The bars, status bar and workspace are held as QPointers and tested before use,
 * since they can go first.
 */
#include "shell/widgets/swf_preview/mdi_flash_child.h"

#include "platform/app_services.h"
#include "player/widgets/flash_player_widget.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/swf_preview/preview_flash_wnd.h"
#include "shell/widgets/swf_preview/swf_info_view.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kMainToolBar = 133;
constexpr int kObjectToolBar = 134;

} // namespace

CMDIFlashChild::CMDIFlashChild(CMainFrame& frame)
    : m_workspace(frame.workspace())
    , m_statusBar(frame.frameStatusBar())
    , m_editingBars { frame.toolBar(kMainToolBar), frame.toolBar(kObjectToolBar), frame.timelineDock() }
    , m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("swfPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslatedQ("- Preview -"));
    setWindowIcon(frame.windowIcon());
    m_info = new CSwfInfoView([this](const SwfMovieRecord& r) { OpenMovie(r); }, m_body);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_info);
    setWidget(m_body);
    connect(frame.workspace(), &QMdiArea::subWindowActivated, this, &CMDIFlashChild::Activated);
}

// The window can be destroyed while it is still the active one, so bars left on the list are shown
// here.
CMDIFlashChild::~CMDIFlashChild()
{
    for (const QPointer<QWidget>& bar : m_hiddenBars)
        if (bar)
            bar->show();
    if (m_statusBar)
        m_statusBar->RemoveTab(m_tab);
}

bool CMDIFlashChild::OpenMovie(const SwfMovieRecord& movie)
{
    // A new player for every movie; the information bar stays.
    m_info->ShowMovieInfo({}, nullptr);
    // The information bar was handed a null player first, so that it is not left with the one
    // deleted here. Before the first movie m_player is null and the delete does nothing.
    delete m_player;
    m_player = new CPreViewFlashWnd(m_body);
    static_cast<QVBoxLayout*>(m_body->layout())->addWidget(m_player, 1);
    const bool loaded = m_player->LoadMovie(movie.path, movie.width, movie.height);
    m_info->ShowMovieInfo(movie, m_player->player());
    return loaded;
}

void CMDIFlashChild::Activated(QMdiSubWindow* window)
{
    // While the program itself is inactive the workspace reports no window.
    if (!window && m_workspace && m_workspace->currentSubWindow() == this)
        return;
    const bool active = window == this;
    // A repeated signal has to stop here: a second pass would find the bars already hidden, empty
    // m_hiddenBars and so never show them again.
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        if (m_statusBar)
            m_statusBar->SetActiveTab(m_tab);
        m_hiddenBars.clear();
        // Only bars visible now are noted, so one that was already hidden stays hidden afterwards.
        for (const QPointer<QWidget>& bar : m_editingBars)
            if (bar && bar->isVisible()) {
                bar->hide();
                m_hiddenBars.push_back(bar);
            }
    } else {
        for (const QPointer<QWidget>& bar : m_hiddenBars)
            if (bar)
                bar->show();
        m_hiddenBars.clear();
        if (m_player && m_player->player()->IsPlaying())
            m_player->player()->Stop();
    }
    m_info->SetFrameActive(active);
}

CMDIFlashChild* OpenSwfPreview(CMainFrame& frame, const SwfMovieRecord& movie)
{
    CMDIFlashChild* child = nullptr;
    for (QMdiSubWindow* w : frame.workspace()->subWindowList())
        if (auto* c = qobject_cast<CMDIFlashChild*>(w))
            child = c;
    if (!child) {
        child = new CMDIFlashChild(frame);
        frame.workspace()->addSubWindow(child);
        frame.commandUi().GiveUpCommandKeys(child);
        // The tab's callback can outlive the window; the guard is then null and the click does
        // nothing.
        QPointer<CMDIFlashChild> guarded(child);
        QMdiArea* workspace = frame.workspace();
        if (CMyStatusBar* bar = frame.frameStatusBar())
            child->SetTab(bar->AddTab(child->windowTitle(), [workspace, guarded] {
                if (guarded)
                    workspace->setActiveSubWindow(guarded);
            }));
        // Shown once the tab is set, since becoming active hands m_tab to the status bar.
        child->showMaximized();
    }
    // The result is not passed on: the window is activated and returned even when the movie could
    // not be loaded.
    child->OpenMovie(movie);
    frame.workspace()->setActiveSubWindow(child);
    return child;
}

} // namespace kv
