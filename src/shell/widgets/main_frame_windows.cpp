// The main frame's project windows and the Window menu,
// the modified mark and re-translation.
#include "shell/widgets/main_frame.h"

#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/frame_state.h"
#include "shell/frame_rules.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace kv {

// Every installer is handed this same frame. InstallCommandRules comes last, so all the command
// groups above it are already installed when it runs.
void CMainFrame::InstallFrameCommands()
{
    InstallViewBarCommands(*this);
    InstallAppCommands(*this);
    InstallWindowCommands(*this);
    InstallFileCommands(*this);
    InstallTimelineCommands(*this);
    InstallRecordCommands(*this);
    InstallMovieCommands(*this);
    InstallEditToolCommands(*this);
    InstallExportCommands(*this);
    InstallGroupCommands(*this);
    InstallRowCommands(*this);
    InstallInsertCommands(*this);
    InstallPlayCommands(*this);
    InstallSkinCommands(*this);
    InstallEditingCommands(*this);
    InstallToolbarCommands(*this);
    InstallLoadingScreenCommands(*this);
    InstallLongOpCommands(*this);
    InstallPreviewCommands(*this);
    InstallClipboardCommands(*this);
    InstallCropCanvasCommands(*this);
    InstallTranslateCommands(*this);
    InstallGroupLibraryCommands(*this);
    InstallPortfolioCommands(*this);
    InstallPathEditorCommands(*this);
    InstallCommandRules(*this);
}

void CMainFrame::OnPopup()
{
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::UpdateFrameTitle()
{
    UpdateFrameTitle(nullptr);
}

// leaving names a window that must not count as the active project. It is only compared by address
// and never read, because RemoveProjectWindow can pass a window whose destruction is already under
// way. With nullptr no window is ruled out.
void CMainFrame::UpdateFrameTitle(const QMdiSubWindow* leaving)
{
    FrameTitleState state;
    state.recording = RecordingTitleName();
    // The workspace's current window stays the active project also while
    // the program itself is inactive. A window on its way out (no longer
    // in the list while it is destroyed) is none.
    QMdiSubWindow* current = m_workspace->currentSubWindow();
    if (current && current != leaving
        && std::find(m_projectWindows.begin(), m_projectWindows.end(), current) != m_projectWindows.end()) {
        state.activeProject = current->windowTitle().toStdString();
        // A listed window of another type still gives its title; only the loading-screen flag
        // keeps its default.
        if (auto* child = qobject_cast<CMDICamChild*>(current))
            state.loadingScreen = child->view()->GetDocument() && child->view()->GetScene() == kSceneLoading;
    }
    const QString title = QString::fromStdString(ComposeFrameTitle(state));
    if (windowTitle() != title)
        setWindowTitle(title);
}

// A null or already listed window is ignored, so a window never gets its signals connected twice.
// From here on a change of its title rebuilds the Window menu and the frame title.
void CMainFrame::AddProjectWindow(QMdiSubWindow* window)
{
    if (!window
        || std::find(m_projectWindows.begin(), m_projectWindows.end(), window) != m_projectWindows.end())
        return;
    m_projectWindows.push_back(window);
    // QObject emits destroyed from its own destructor, when the QMdiSubWindow part is already
    // gone. The captured pointer therefore serves only as a key for the search in
    // RemoveProjectWindow.
    connect(window, &QObject::destroyed, this, [this, window] { RemoveProjectWindow(window); });
    connect(window, &QWidget::windowTitleChanged, this, [this] {
        BuildWindowMenu();
        UpdateFrameTitle();
    });
    BuildWindowMenu();
    UpdateFrameTitle();
}

// A window that is not listed is ignored, so a second call for the same window does nothing.
void CMainFrame::RemoveProjectWindow(QMdiSubWindow* window)
{
    auto it = std::find(m_projectWindows.begin(), m_projectWindows.end(), window);
    if (it == m_projectWindows.end())
        return;
    // The entry must go before the menu is rebuilt, since BuildWindowMenu reads the title of each
    // window it lists.
    m_projectWindows.erase(it);
    BuildWindowMenu();
    UpdateFrameTitle(window);
}

// Finds the menu by the command id on its first item, not by its text, so translation does not
// matter. Two neighbouring places in the menu bar are tried; value() gives null for an index past
// the end. The result is null when neither place holds the menu.
QMenu* CMainFrame::windowMenu() const
{
    const QList<QAction*> menus = menuBar()->actions();
    for (int index : { kWindowMenuIndex, kWindowMenuIndex + 1 }) {
        QMenu* menu = menus.value(index) ? menus.value(index)->menu() : nullptr;
        if (menu && !menu->actions().isEmpty()
            && menu->actions().first()->data().toInt() == ID_WINDOW_CLOSE_ALL)
            return menu;
    }
    return nullptr;
}

// Rebuilds the list part from scratch: everything after the fixed items is removed, then one
// checkable entry per project window is added. Must be called whenever m_projectWindows changes,
// because the entries refer to windows by index.
void CMainFrame::BuildWindowMenu()
{
    QMenu* menu = windowMenu();
    if (!menu)
        return;
    // This is a copy of the action list, so removing actions from the menu does not shift the
    // indexes the loop walks over.
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = kWindowMenuFixedItems; i < items.size(); ++i)
        menu->removeAction(items[i]);
    // Deletion waits for the event loop, so an action whose triggered signal is still being
    // delivered outlives its handler.
    for (QAction* a : m_windowListActions)
        a->deleteLater();
    m_windowListActions.clear();

    if (m_projectWindows.empty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    // Null while no child window is active; then no entry gets a check mark.
    QMdiSubWindow* active = m_workspace->activeSubWindow();
    // Entry i carries the id ID_WINDOW_LIST_FIRST + i, so the third window gets
    // ID_WINDOW_LIST_FIRST + 2. Windows beyond ID_WINDOW_LIST_LAST get no entry but stay in
    // m_projectWindows.
    for (size_t i = 0; i < m_projectWindows.size() && ID_WINDOW_LIST_FIRST + int(i) <= ID_WINDOW_LIST_LAST;
         ++i) {
        QMdiSubWindow* window = m_projectWindows[i];
        // The title shows the project's name as it reads; '&' is doubled so
        // that the menu shows it rather than taking it for a shortcut mark.
        QAction* a = menu->addAction(window->windowTitle().replace('&', QStringLiteral("&&")));
        a->setData(ID_WINDOW_LIST_FIRST + int(i));
        a->setCheckable(true);
        a->setChecked(window == active);
        connect(a, &QAction::triggered, this, [this, i] { ActivateProjectWindow(i); });
        m_windowListActions.push_back(a);
    }
}

void CMainFrame::ActivateProjectWindow(size_t index)
{
    // An index past the end of the list is ignored.
    if (index >= m_projectWindows.size())
        return;
    QMdiSubWindow* window = m_projectWindows[index];
    // A minimised window comes back; a maximised one stays maximised.
    if (window->isMinimized())
        window->showNormal();
    m_workspace->setActiveSubWindow(window);
}

// Works on the title the active window shows now, whereas CMDICamChild::SetModifiedMark starts
// from its stored unmarked title. Does nothing when no listed project window is active.
void CMainFrame::SetModifiedMark(bool on)
{
    QMdiSubWindow* active = m_workspace->activeSubWindow();
    if (!active
        || std::find(m_projectWindows.begin(), m_projectWindows.end(), active) == m_projectWindows.end())
        return;
    const std::string title = WithModifiedMark(active->windowTitle().toStdString(), on);
    active->setWindowTitle(QString::fromStdString(title));
    BuildWindowMenu();
}

void CMainFrame::Retranslate()
{
    // Texts met while translating again are not new texts to collect.
    translationTable().SetTranslationCollectPaused(true);
    UpdateFrameTitle();
    m_commandUi->Retranslate();
    // If the command is not found, the previous text stays.
    if (const CommandInfo* play = m_commands.Find(ID_PLAY))
        m_playText = TranslateText(play->text.c_str());
    if (const CommandInfo* pause = m_commands.Find(ID_PAUSE))
        m_pauseText = TranslateText(pause->text.c_str());
    // Needs both texts replaced first, so that the button can take the new one.
    UpdatePlayButton();
    m_timeline->setWindowTitle(TranslateText("Time line"));
    m_statusBar->Retranslate();
    // The menu bar lays its buttons out again for the new texts.
    menuBar()->adjustSize();
    menuBar()->update();
    // Collecting resumes only here, after the last text above has been translated.
    translationTable().SetTranslationCollectPaused(false);
}

} // namespace kv
