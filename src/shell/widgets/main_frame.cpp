#include "shell/widgets/main_frame.h"

#include "core/util/msglog.h"
#include "dialogs/mouse_sheet/pointer_library.h"
#include "objects/editing_view.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/crash/crash_handler.h"
#include "shell/frame_picture.h"
#include "shell/frame_rules.h"
#include "shell/project/recent_projects.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/main_frame_timeline.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/mdi_tab_wnd.h"
#include "shell/widgets/msg_dlg.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/on_screen_keeper.h"
#include "shell/widgets/translate_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace kv {

namespace {

CMainFrame* g_pMainFrame = nullptr;

constexpr const char* kProductName = "Kelvaro";
constexpr const char* kBarStateName = "cb";
constexpr int kTimelineBarId = 120;

Qt::ToolBarArea AreaOf(DockSide side)
{
    switch (side) {
    case DockSide::Top:
        return Qt::TopToolBarArea;
    case DockSide::Bottom:
        return Qt::BottomToolBarArea;
    case DockSide::Left:
        return Qt::LeftToolBarArea;
    case DockSide::Right:
        return Qt::RightToolBarArea;
    }
    return Qt::TopToolBarArea;
}

} // namespace

CMainFrame::CMainFrame()
    : m_commands(MainFrameCommandTable())
    , m_recent(std::make_unique<RecentProjects>())
{
    g_pMainFrame = this;
    SetCrashMainFrameExists(true);
    setObjectName(QStringLiteral("CMainFrame"));
    m_windowId = RegisterWindow([this](const Message& message) { OnMessage(message); });

    // Pictures of the toolbars and of the bars that other windows load.
    const std::filesystem::path ui = appServices().GetProgramFolder() / "ui3";
    for (const ToolbarPicture& picture : ToolbarPictures()) {
        QImage image = LoadFramePicture(ui / picture.file);
        if (!image.isNull())
            m_pictures.emplace(picture.resource, std::move(image));
    }

    m_workspace = new QMdiArea(this);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    setCentralWidget(m_workspace);
    // The Window menu marks the active window.
    connect(m_workspace, &QMdiArea::subWindowActivated, this, &CMainFrame::BuildWindowMenu);
    connect(m_workspace, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    connect(m_workspace, &QMdiArea::subWindowActivated, this, [this] { UpdateFrameTitle(); });
    // Files dropped on the window open as projects.
    setAcceptDrops(true);

    m_commandUi = new CommandUi(m_commands, this);
    InstallFrameCommands();
    m_commandUi->BuildMenuBar(menuBar(), MainMenuBarLayout());

    // The Control menu's Play item toggles between its two texts; Pause
    // keeps its command but leaves the menu.
    if (const CommandInfo* play = m_commands.Find(ID_PLAY))
        m_playText = TranslateText(play->text.c_str());
    if (const CommandInfo* pause = m_commands.Find(ID_PAUSE))
        m_pauseText = TranslateText(pause->text.c_str());
    if (QAction* controlMenu = menuBar()->actions().value(kControlMenuIndex))
        if (controlMenu->menu())
            controlMenu->menu()->removeAction(m_commandUi->action(ID_PAUSE));

    UpdateFrameTitle();

    CreateBars();
    CreateTray();
    RestoreBarState();
    // The bars that come with what is being edited start hidden; the others
    // as the user left them.
    for (int barId : { 139, 138, 137 })
        if (QToolBar* bar = toolBar(barId))
            bar->hide();

    LoadRecordSettings();
    LoadGroupLibrary();
    LoadPointerLibrary();
    LoadRecentFiles();
    InitRecording();

    m_commandUi->UpdateStates();
    // Toolbar buttons follow the program's state while it is idle.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, m_commandUi, &CommandUi::UpdateStates);
    idle->start(250);
    resize(1024, 720);
    // Shown again after a recording, or first among other windows, the
    // frame lies whole on the screen.
    new OnScreenKeeper(this);
}

CMainFrame::~CMainFrame()
{
    SetCrashMainFrameExists(false);
    // Nothing here may stop the rest of the shutdown.
    try {
        SaveGroupLibrary(true);
    } catch (const std::exception& e) {
        msglog_add("main frame: saving the group library failed: %s\n", e.what());
    }
    try {
        SaveRecordSettings();
    } catch (const std::exception& e) {
        msglog_add("main frame: saving the recording settings failed: %s\n", e.what());
    }
    try {
        SaveRecentFiles();
    } catch (const std::exception& e) {
        msglog_add("main frame: saving the recent projects failed: %s\n", e.what());
    }
    HideStatusWindow();
    // The workspace still destroys its windows after this body.
    m_workspace->disconnect(this);
    for (QMdiSubWindow* window : m_projectWindows) {
        window->disconnect(this);
        if (auto* child = qobject_cast<CMDICamChild*>(window))
            child->ForgetFrame();
    }
    m_projectWindows.clear();
    UnregisterWindow(m_windowId);
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

CMainFrame* CMainFrame::instance()
{
    return g_pMainFrame;
}

void CMainFrame::CreateBars()
{
    for (const ToolbarLayout& layout : MainToolbarLayouts()) {
        QToolBar* bar = m_commandUi->BuildToolBar(layout, registeredPicture(layout.resource));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        addToolBar(AreaOf(layout.dock), bar);
        bar->setVisible(layout.shown);
        m_toolBars.emplace(layout.barId, bar);
        if (layout.barId == kMainToolbarBarId) {
            const QImage strip = registeredPicture(layout.resource);
            const QImage play = CommandUi::StripImage(strip, kPlayPictureImage);
            const QImage pause = CommandUi::StripImage(strip, kPausePictureImage);
            if (!play.isNull() && !pause.isNull()) {
                m_playIcon = QIcon(QPixmap::fromImage(play));
                m_pauseIcon = QIcon(QPixmap::fromImage(pause));
            }
        }
    }

    m_statusBar = new CMyStatusBar(this);
    setStatusBar(m_statusBar);
    CreateTabStrip();

    m_timeline = new QDockWidget(this);
    m_timeline->setObjectName(QStringLiteral("timeline"));
    m_timeline->setProperty("barId", kTimelineBarId);
    m_timeline->setWindowTitle(TranslateText("Time line"));
    m_timeline->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    m_timeline->setWidget(CreateTimelineHost(m_timeline));
    addDockWidget(Qt::BottomDockWidgetArea, m_timeline);
}

void CMainFrame::CreateTray()
{
    m_trayMenu = m_commandUi->BuildMenu({}, TrayMenuLayout(), this);
    std::vector<QIcon> frames;
    const std::filesystem::path folder = appServices().GetProgramFolder();
    for (const std::string& name : TrayPictureNames()) {
        const QImage image = LoadFramePicture(folder / name);
        frames.push_back(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    m_tray = new FrameTrayIcon(frames, TranslateText(kProductName), m_trayMenu, this);
    if (!m_tray->available())
        msglog_add("main frame: the desktop has no tray; the tray icon is not shown\n");
    m_tray->SetAnimation(false);
}

QMenu* CMainFrame::createPopupMenu()
{
    auto* menu = new QMenu(this);
    m_commandUi->UpdateStates();
    menu->addAction(m_commandUi->action(ID_VIEW_MAIN_TOOLBAR));
    menu->addAction(m_commandUi->action(ID_VIEW_EDIT_TOOLBAR));
    for (int barId : { 135, 140 })
        if (QToolBar* bar = toolBar(barId)) {
            // Checked as the bar stands, also before the frame first shows.
            bar->toggleViewAction()->setChecked(!bar->isHidden());
            menu->addAction(bar->toggleViewAction());
        }
    menu->addAction(m_commandUi->action(ID_VIEW_TIMELINE));
    return menu;
}

QToolBar* CMainFrame::toolBar(int barId) const
{
    auto it = m_toolBars.find(barId);
    return it == m_toolBars.end() ? nullptr : it->second;
}

QImage CMainFrame::registeredPicture(int resource) const
{
    auto it = m_pictures.find(resource);
    return it == m_pictures.end() ? QImage() : it->second;
}

namespace {

// Where a box opens: over its owner while that shows on the screen, else
// over the window the user is in; centred on the screen when there is none.
// (A box owned by a hidden or minimised window would open in the screen's
// corner.)
QWidget* ShownOwner(QWidget* owner)
{
    auto shown = [](QWidget* w) { return w && w->isVisible() && !w->window()->isMinimized(); };
    if (shown(owner))
        return owner;
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    if (QWidget* active = QApplication::activeWindow(); shown(active))
        return active;
    return nullptr;
}

// Longest run of characters a message box shows without a chance to break
// its line.
constexpr int kLongestUnbrokenRun = 40;

} // namespace

std::unique_ptr<QMessageBox> CMainFrame::BuildMainMessageBox(
    QWidget* owner, const std::string& text, unsigned style, const std::string& caption)
{
    const MessageBoxLook look = MainMessageBoxLook(style);
    auto box = std::make_unique<QMessageBox>(ShownOwner(owner));
    box->setWindowTitle(TranslateText(caption.empty() ? kProductName : caption.c_str()));
    // The names in a message are shown where it was composed (ShownName);
    // one that an error text from below carries unshown still turns no run
    // of the text around, and none reads as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(WithLineBreakChances(
        WithDirectionRunsShown(TranslateText(text.c_str()).toStdString()), kLongestUnbrokenRun)));
    switch (look.icon) {
    case BoxIcon::Stop:
        box->setIcon(QMessageBox::Critical);
        break;
    case BoxIcon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case BoxIcon::Exclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case BoxIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    }
    switch (look.buttons) {
    case BoxButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case BoxButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case BoxButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case BoxButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case BoxButtons::RetryCancel:
        box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    }
    return box;
}

int CMainFrame::ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption)
{
    // The message belongs to what the user is doing: a dialog that is open
    // (an export's options whose OK asks) before the frame behind it.
    QWidget* modal = QApplication::activeModalWidget();
    return RunCaptionedMessageBox(modal ? modal : this, text, style, caption);
}

int CMainFrame::RunMainMessageBox(QWidget* owner, const std::string& text, unsigned style)
{
    return RunCaptionedMessageBox(owner, text, style, {});
}

int CMainFrame::RunCaptionedMessageBox(
    QWidget* owner, const std::string& text, unsigned style, const std::string& caption)
{
    std::unique_ptr<QMessageBox> box = BuildMainMessageBox(owner, text, style, caption);
    switch (box->exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Retry:
        return IDRETRY;
    default:
        return DefaultMessageBoxAnswer(style);
    }
}

void CMainFrame::ShowStatusWindow(const QString& text)
{
    HideStatusWindow();
    m_statusWindow = new CMSGDlg(this);
    m_statusWindow->SetMessage(text);
    m_statusWindow->CentreOver(frameGeometry());
    m_statusWindow->show();
}

void CMainFrame::HideStatusWindow()
{
    if (m_statusWindow) {
        delete m_statusWindow.data();
        m_statusWindow = nullptr;
        activateWindow();
    }
}

void CMainFrame::ShowTrayBalloon(const QString& title, const QString& text, int timeoutMs)
{
    if (m_tray)
        m_tray->ShowBalloon(title, text, timeoutMs);
}

bool CMainFrame::LoadGroupLibrary()
{
    if (!m_groups)
        m_groups = std::make_unique<GroupLibrary>();
    const GroupLibrary::LoadResult result = m_groups->Load(GroupLibrary::DefaultPath());
    return result == GroupLibrary::LoadResult::Loaded || result == GroupLibrary::LoadResult::Missing;
}

void CMainFrame::SaveGroupLibrary(bool free)
{
    if (!m_groups)
        return;
    m_groups->Save(GroupLibrary::DefaultPath());
    if (free)
        m_groups->Free();
}

void CMainFrame::LoadRecordSettings()
{
    Profile& p = profile();
    m_record.beginAc = ReadSetting(p, setting::begin_ac);
    m_record.beginKey = ReadSetting(p, setting::begin_key);
    m_record.endAc = ReadSetting(p, setting::end_ac);
    m_record.endKey = ReadSetting(p, setting::end_key);
    m_record.isRecordSound = ReadSetting(p, setting::is_record_sound);
    m_record.captureRate = ReadSetting(p, setting::capture_rate);
    m_record.soundBits = ReadSetting(p, setting::ex_nbits);
    m_record.soundRate = ReadSetting(p, setting::ex_nfrequency);
    m_record.soundSource = ReadSetting(p, setting::ex_wavesound);
}

void CMainFrame::SaveRecordSettings()
{
    Profile& p = profile();
    WriteSetting(p, setting::begin_ac, m_record.beginAc);
    WriteSetting(p, setting::begin_key, m_record.beginKey);
    WriteSetting(p, setting::end_ac, m_record.endAc);
    WriteSetting(p, setting::end_key, m_record.endKey);
    WriteSetting(p, setting::is_record_sound, m_record.isRecordSound);
    WriteSetting(p, setting::capture_rate, m_record.captureRate);
    WriteSetting(p, setting::ex_nbits, m_record.soundBits);
    WriteSetting(p, setting::ex_nfrequency, m_record.soundRate);
    WriteSetting(p, setting::ex_wavesound, m_record.soundSource);
}

void CMainFrame::SaveBarState()
{
    const QByteArray state = saveState();
    profile().WriteProfileBinary(kProfileApplication, kBarStateName,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(state.constData()), size_t(state.size())));
}

void CMainFrame::RestoreBarState()
{
    std::vector<uint8_t> state;
    if (!profile().GetProfileBinary(kProfileApplication, kBarStateName, state) || state.empty())
        return;
    if (!restoreState(QByteArray(reinterpret_cast<const char*>(state.data()), qsizetype(state.size()))))
        msglog_add("main frame: the saved bar state was not usable; the bars keep their first places\n");
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Project windows close first, in opening order; one that refuses (its
    // user cancelled the save question) keeps the frame and every window open.
    const std::vector<QMdiSubWindow*> windows = m_projectWindows;
    for (QMdiSubWindow* window : windows) {
        if (!window->close()) {
            event->ignore();
            return;
        }
    }
    SaveBarState();
    // A hidden frame (a recording armed or under way, a slide show's) closed
    // by its Exit or by the desktop is no last window to Qt, which ends the
    // program only when a shown one closes: it ends here the same way.
    const bool hidden = isHidden();
    QMainWindow::closeEvent(event);
    if (hidden)
        QCoreApplication::quit();
}

} // namespace kv
