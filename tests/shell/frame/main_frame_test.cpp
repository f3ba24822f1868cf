/*
 * Checks the main frame from outside: a test builds a CMainFrame on top of fake application
 * services, works it through command actions, posted messages or a close, and reads the result
 * from its widgets, the recorded message boxes, the profile or files on disk. Pictures and profile
 * entries that a frame should pick up while it is built have to be in place before it is
 * constructed. Tests of saved state end one frame in an inner scope and then look at what it left
 * behind, in a second frame or in the store itself.
 */
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"

#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/open_file_request.h"
#include "shell/shell_messages.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/toolbar/colour_menu_button.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusTipEvent>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kv {
namespace {

// googletest builds a new fixture for each test, so these members belong to one test alone. Two
// frames within one test share them, which the tests of saved state rely on.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        // Widgets can only be created once a QApplication exists, so it is asked for here, before
        // the test body builds its frame.
        kvtest::widgetTestApp();
    }

    // A main toolbar picture of 22 square images, image i filled with colour i.
    void WriteMainToolbarPicture()
    {
        QImage strip(22 * 22, 22, QImage::Format_RGB32);
        // The red channel tells the images apart: image i has red i * 10, so a red of 130 read
        // back from an icon means image 13. The largest value, 21 * 10 = 210, still fits a colour
        // channel.
        for (int i = 0; i < 22; ++i)
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x)
                    strip.setPixel(i * 22 + x, y, qRgb(i * 10, 100, 200));
        // QImage::save does not create folders, so ui3 has to exist first.
        std::filesystem::create_directories(m_programFolder / "ui3");
        // A failed ASSERT returns from this helper only; the calling test goes on without the
        // picture.
        ASSERT_TRUE(
            strip.save(QString::fromStdString((m_programFolder / "ui3" / "main_toolbar.png").string())));
    }

    // Separators come out as "-", so one list comparison checks the texts, their order and their
    // grouping.
    static QStringList Texts(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    // The index counts the menu bar's titles from 0 (&File) to 7 (&Help). It must be in that
    // range: value() gives a null action beyond it, and menu() is called on the result.
    static QMenu* Menu(CMainFrame& frame, int index)
    {
        return frame.menuBar()->actions().value(index)->menu();
    }

    // The order of declaration matters: the services take the folder's path, and the installer
    // takes the services. Destruction runs the other way round, after the locals of the test body,
    // so a frame still finds its services while it is being destroyed.
    kvtest::TempDir m_programFolder;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
};

TEST_F(MainFrameTest, BuildsItsBarsAndSurvivesADesktopWithoutTray)
{
    CMainFrame frame;
    EXPECT_EQ(CMainFrame::instance(), &frame);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro");
    ASSERT_EQ(frame.toolBars().size(), 7u);
    std::map<int, bool> shown;
    // The frame is never shown here, so isVisible() would be false for every bar. isVisibleTo()
    // tells whether the bar would appear if the frame did.
    for (auto [id, bar] : frame.toolBars())
        shown[id] = bar->isVisibleTo(&frame);
    // Comparing whole maps checks the set of bar ids along with their state, and a failure prints
    // all of them at once.
    EXPECT_EQ(shown,
        (std::map<int, bool> { { 133, true }, { 134, true }, { 135, false }, { 137, false }, { 138, false },
            { 139, false }, { 140, false } }));
    EXPECT_EQ(frame.toolBarArea(frame.toolBar(133)), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.toolBar(134)), Qt::RightToolBarArea);
    EXPECT_EQ(frame.toolBar(133)->windowTitle(), "Standard");
    EXPECT_EQ(frame.toolBar(134)->windowTitle(), "Edit");

    QDockWidget* timeline = frame.timelineDock();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->windowTitle(), "Time line");
    EXPECT_EQ(timeline->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(timeline), Qt::BottomDockWidgetArea);
    EXPECT_EQ(timeline->widget()->sizeHint(), QSize(320, 120));

    EXPECT_EQ(frame.frameStatusBar()->minimumHeight(), 24);
    EXPECT_EQ(frame.centralWidget(), frame.workspace());
    ASSERT_NE(frame.trayIcon(), nullptr);
    EXPECT_FALSE(frame.trayIcon()->animating());
    EXPECT_TRUE(m_services.boxes().empty()) << "no tray is no error";
}

// A desktop that offers no hotkeys (here the offscreen platform): taking
// them reports no success, shows no message, and the recording window's
// line says there are none.
TEST_F(MainFrameTest, WithoutDesktopHotkeysRegistrationReportsNoSuccess)
{
    CMainFrame frame;
    // The two checks differ: the first asks whether hotkeys exist at all, the second tries to take
    // them and must fail without raising a box.
    EXPECT_FALSE(frame.HotkeysAvailable());
    EXPECT_FALSE(frame.RegisterRecordHotkeys());
    EXPECT_TRUE(m_services.boxes().empty());
    EXPECT_TRUE(frame.RecordingHotkeysText().startsWith("No recording hotkeys"));
}

TEST_F(MainFrameTest, TrayAnimatesThePicturesItFinds)
{
    std::filesystem::create_directories(m_programFolder / "ui3" / "16x16");
    // The pictures between 20 and 340 are absent, so the count of 3 also shows that a gap does not
    // end the search.
    for (const char* name : { "0.png", "20.png", "340.png", "10.png" }) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(
            picture.save(QString::fromStdString((m_programFolder / "ui3" / "16x16" / name).string())));
    }
    // The pictures are written before this line because nothing later asks the tray icon to load
    // them again.
    CMainFrame frame;
    EXPECT_EQ(frame.trayIcon()->frameCount(), 3) << "pictures 0, 20, ..., 340; others are not the tray's";
    frame.trayIcon()->SetAnimation(true);
    EXPECT_TRUE(frame.trayIcon()->animating());
    frame.trayIcon()->SetAnimation(false);
    EXPECT_FALSE(frame.trayIcon()->animating());
}

TEST_F(MainFrameTest, MenusShowTheirTextsAndOnlyBuiltCommandsAreEnabled)
{
    CMainFrame frame;
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
        QStringList({ "&File", "&Edit", "&View", "&Insert", "&Control", "&Tools", "&Window", "&Help" }));
    EXPECT_EQ(Texts(Menu(frame, 0)).first(), "&New...\tCtrl+N");
    EXPECT_EQ(Texts(Menu(frame, 4)),
        QStringList({ "&Play\tEnter", "&Beginning", "&End", "-", "Step Bac&k", "Step &Forward" }));
    EXPECT_EQ(frame.playText(), "&Play\tEnter");
    EXPECT_EQ(frame.pauseText(), "Pa&use");

    CommandUi& ui = frame.commandUi();
    // ID_WINDOW_CASCADE is off only because no project window is open yet; the test of the Window
    // menu finds it on after adding three.
    for (int unbuilt : { int(ID_PLAY), 32772, 32914, int(ID_WINDOW_CASCADE), int(ID_FILE_SAVE) })
        EXPECT_FALSE(ui.action(unbuilt)->isEnabled()) << unbuilt;
    for (int built :
        { ID_FILE_NEW, ID_APP_EXIT, ID_APP_ABOUT, ID_VIEW_STATUS_BAR, ID_VIEW_MAIN_TOOLBAR, ID_FILE_OPEN })
        EXPECT_TRUE(ui.action(built)->isEnabled()) << built;
    EXPECT_TRUE(ui.action(291)->isEnabled()) << "Options";
    EXPECT_TRUE(ui.action(ID_VIEW_MAIN_TOOLBAR)->isChecked());
    EXPECT_EQ(ui.action(ID_FILE_NEW)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(frame.actions().contains(ui.action(ID_FILE_NEW))) << "keys work without opening a menu";

    // Triggering the command has to change both the bar and its check mark, since the menu would
    // otherwise show a state the bar is not in.
    ui.action(ID_VIEW_MAIN_TOOLBAR)->trigger();
    EXPECT_FALSE(frame.toolBar(133)->isVisibleTo(&frame));
    EXPECT_FALSE(ui.action(ID_VIEW_MAIN_TOOLBAR)->isChecked());
}

// The status bar shows the tip of the command under the pointer, in menus
// and on toolbars, and its own text again once the pointer has left.
TEST_F(MainFrameTest, StatusBarShowsTheTipOfTheCommandUnderThePointer)
{
    CMainFrame frame;
    // This is the bar's own text, which must come back at the end of the menu part, once the tip
    // is cleared.
    frame.frameStatusBar()->SetPaneText("Ready");
    CommandUi& ui = frame.commandUi();
    // Every item of a menu and every button of a toolbar has its tip.
    QList<QAction*> shown;
    for (QAction* a : frame.menuBar()->actions()) {
        // findChildren searches the whole tree below the menu and so finds nested submenus, but
        // not the menu itself, which is added on the next line.
        QList<QMenu*> menus = a->menu()->findChildren<QMenu*>();
        menus << a->menu();
        for (QMenu* menu : menus)
            shown << menu->actions();
    }
    for (const auto& [barId, bar] : frame.toolBars())
        shown << bar->actions();
    // Actions without data, such as separators, carry no command and are passed over.
    for (const QAction* a : shown)
        if (a->data().isValid()) {
            EXPECT_FALSE(a->statusTip().isEmpty()) << a->data().toInt();
            EXPECT_EQ(a->statusTip(), a->toolTip()) << a->data().toInt();
        }
    // A menu item under the pointer sends its tip to the menu bar the menu
    // opened from.
    for (const auto& [id, tip] :
        { std::pair { int(ID_FILE_OPEN), "Open" }, { ID_CONVERT_SWF, "Make a projector" } }) {
        // showStatusText sends the same status tip event that Qt sends when the pointer rests on
        // the item, so no mouse has to be simulated.
        ui.action(id)->showStatusText(frame.menuBar());
        EXPECT_EQ(frame.frameStatusBar()->messageText(), QLatin1String(tip));
    }
    // The item's text keeps its dots while the tip checked above has none, so the two cannot be
    // the same string.
    EXPECT_EQ(ui.action(ID_CONVERT_SWF)->text(), QStringLiteral("Make a projector..."));
    // An empty tip is how Qt reports that the pointer has left; it must bring back the pane text
    // instead of leaving the bar blank.
    QStatusTipEvent left { QString() };
    QApplication::sendEvent(frame.menuBar(), &left);
    EXPECT_EQ(frame.frameStatusBar()->messageText(), QStringLiteral("Ready"));

    // A plain button and the colour button: what the pointer's entering
    // sends.
    for (QWidget* button : { frame.toolBar(133)->widgetForAction(ui.action(ID_FILE_NEW)),
             static_cast<QWidget*>(ui.colourButton(32818)) }) {
        // widgetForAction gives null when the action is not on that bar, so this has to stop the
        // test before the button is used.
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->statusTip().isEmpty());
        QStatusTipEvent entered { button->statusTip() };
        // The event goes to the button, not to the frame: Qt hands a status tip event up through
        // the parent widgets, and this checks that it arrives at the status bar.
        QApplication::sendEvent(button, &entered);
        EXPECT_EQ(frame.frameStatusBar()->messageText(), button->statusTip());
    }
}

TEST_F(MainFrameTest, ToolbarButtonsTakeTheirImagesFromThePicture)
{
    // The pass without a picture has to come first, because the file stays in the program folder
    // once it is written. Each pass builds its own frame, after the picture is in place.
    for (bool picture : { false, true }) {
        SCOPED_TRACE(picture ? "with picture" : "without picture");
        if (picture)
            WriteMainToolbarPicture();
        CMainFrame frame;
        QAction* open = frame.commandUi().action(ID_FILE_OPEN);
        QAction* play = frame.commandUi().action(ID_PLAY);
        ASSERT_TRUE(frame.toolBar(133)->actions().contains(open));
        EXPECT_EQ(open->icon().isNull(), !picture);
        if (picture) {
            // With red at i * 10 in the strip, 10 means image 1 for Open and 130 means image 13
            // for Play. Asking for 22 by 22, the size of an image in the strip, avoids scaling
            // that could blend colours.
            EXPECT_EQ(qRed(open->icon().pixmap(22, 22).toImage().pixel(10, 10)), 10);
            EXPECT_EQ(qRed(play->icon().pixmap(22, 22).toImage().pixel(10, 10)), 130);
        }
        // Pause has a command of its own but no button of its own on the standard toolbar.
        EXPECT_FALSE(frame.toolBar(133)->actions().contains(frame.commandUi().action(ID_PAUSE)));
    }
}

TEST_F(MainFrameTest, WindowMenuListsProjectWindowsAfterItsFixedItems)
{
    CMainFrame frame;
    QMenu* menu = frame.windowMenu();
    ASSERT_NE(menu, nullptr);
    // With no project window there is not even the separator, only the fixed items.
    EXPECT_EQ(menu->actions().size(), kWindowMenuFixedItems);

    std::vector<QMdiSubWindow*> windows;
    for (const char* title : { "first", "second", "third" }) {
        QMdiSubWindow* w = frame.workspace()->addSubWindow(new QWidget);
        w->setWindowTitle(QString::fromLatin1(title));
        w->show();
        frame.AddProjectWindow(w);
        windows.push_back(w);
    }
    frame.workspace()->setActiveSubWindow(windows[1]);
    // The rebuild by hand makes the menu follow the activation on the line before, so that the
    // check mark sits on "second".
    frame.BuildWindowMenu();
    QList<QAction*> items = menu->actions();
    // The four additions are one separator and three windows, so window i is found at
    // kWindowMenuFixedItems + 1 + i.
    ASSERT_EQ(items.size(), kWindowMenuFixedItems + 4);
    EXPECT_TRUE(items[kWindowMenuFixedItems]->isSeparator());
    for (int i = 0; i < 3; ++i) {
        QAction* item = items[kWindowMenuFixedItems + 1 + i];
        EXPECT_EQ(item->text(), windows[i]->windowTitle());
        EXPECT_EQ(item->data().toInt(), 2500 + i);
        EXPECT_EQ(item->isChecked(), i == 1);
    }
    // Enabled states are worked out again on request; now that windows exist, the cascade command
    // must come on.
    frame.commandUi().UpdateStates();
    EXPECT_TRUE(frame.commandUi().action(ID_WINDOW_CASCADE)->isEnabled());

    // Index + 3 is the third window: + 0 is the separator, + 1 "first", + 2 "second". The checks
    // below read the actions from the menu again rather than from the old list.
    items[kWindowMenuFixedItems + 3]->trigger();
    EXPECT_EQ(frame.workspace()->activeSubWindow(), windows[2]);
    EXPECT_TRUE(menu->actions()[kWindowMenuFixedItems + 3]->isChecked());
    EXPECT_FALSE(menu->actions()[kWindowMenuFixedItems + 2]->isChecked());

    // Deleting the window is enough, with no call to the frame. The old list may now hold pointers
    // to removed items, so it is fetched again.
    delete windows[0];
    items = menu->actions();
    ASSERT_EQ(items.size(), kWindowMenuFixedItems + 3);
    EXPECT_EQ(items[kWindowMenuFixedItems + 1]->text(), "second");
    // The numbers stay without gaps: "second" had 2501 and moves up to 2500 when "first" goes.
    EXPECT_EQ(items[kWindowMenuFixedItems + 1]->data().toInt(), 2500);
}

// A project named "Q&A" is listed as that, not as "QA" with a shortcut.
TEST_F(MainFrameTest, WindowMenuShowsAnAmpersandOfATitleAsItself)
{
    CMainFrame frame;
    QMdiSubWindow* w = frame.workspace()->addSubWindow(new QWidget);
    w->setWindowTitle("Q&A");
    w->show();
    frame.AddProjectWindow(w);
    // In a menu text a single ampersand marks the shortcut letter and a doubled one is drawn as
    // one, so the title's ampersand has to be doubled.
    EXPECT_EQ(frame.windowMenu()->actions().last()->text(), "Q&&A");
}

TEST_F(MainFrameTest, WindowMenuKeepsAMaximisedWindowAndArrangeIconsLinesUpTheMinimised)
{
    CMainFrame frame;
    frame.resize(900, 700);
    frame.show();
    std::vector<QMdiSubWindow*> windows;
    for (const char* title : { "first", "second", "third" }) {
        QMdiSubWindow* w = frame.workspace()->addSubWindow(new QWidget);
        w->setWindowTitle(QString::fromLatin1(title));
        w->resize(300, 200);
        w->show();
        frame.AddProjectWindow(w);
        windows.push_back(w);
    }
    // The actions are looked up at every call, since the menu's items can be replaced between two
    // choices. The 1 steps over the separator.
    auto choose = [&](int i) { frame.windowMenu()->actions()[kWindowMenuFixedItems + 1 + i]->trigger(); };
    windows[1]->showMaximized();
    choose(1);
    EXPECT_TRUE(windows[1]->isMaximized()) << "choosing a window keeps it as it is";
    windows[1]->showNormal();

    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // The minimised windows are put at odd places, so that the positions checked below can only
    // come from the arranging.
    windows[0]->move(250, 10);
    windows[2]->move(20, 300);
    const QPoint normal = windows[1]->pos();
    // trigger() does nothing on a disabled action, so the states are brought up to date first.
    frame.commandUi().UpdateStates();
    frame.commandUi().action(ID_WINDOW_ARRANGE)->trigger();
    const int bottom = frame.workspace()->viewport()->height();
    EXPECT_EQ(windows[0]->geometry().left(), 0);
    // QRect::bottom() is top + height - 1, hence the + 1 to compare it with the viewport's height.
    // right() below works the same way.
    EXPECT_EQ(windows[0]->geometry().bottom() + 1, bottom);
    // The third window stands directly beside the first: the second is not minimised and takes no
    // place in the row.
    EXPECT_EQ(windows[2]->geometry().left(), windows[0]->geometry().right() + 1);
    EXPECT_EQ(windows[2]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(windows[1]->pos(), normal) << "windows that are not minimised stay";

    choose(0);
    EXPECT_FALSE(windows[0]->isMinimized()) << "a minimised window comes back";
    EXPECT_EQ(frame.workspace()->activeSubWindow(), windows[0]);
}

// A project window whose user cancels the save question.
class RefusingView : public QWidget {
protected:
    // A QMdiSubWindow asks its inner widget to close first, so ignoring the event here makes the
    // whole sub window refuse.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(MainFrameTest, CancelledCloseOfAProjectWindowKeepsEverythingOpen)
{
    CMainFrame frame;
    frame.show();
    // A QPointer turns null when its object is deleted, which lets the test ask whether the
    // windows still exist without touching freed memory.
    QPointer<QMdiSubWindow> first = frame.workspace()->addSubWindow(new RefusingView);
    QPointer<QMdiSubWindow> second = frame.workspace()->addSubWindow(new QWidget);
    frame.AddProjectWindow(first);
    frame.AddProjectWindow(second);
    // The second window would agree to close, yet one refusal has to keep the frame and both
    // windows.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(first && second);
    EXPECT_EQ(frame.projectWindows().size(), 2u);

    first->setWidget(new QWidget); // the user now agrees
    EXPECT_TRUE(frame.close());
    // Closed sub windows are deleted later from the event loop, not inside close(), so the test
    // has to deliver events until both are gone.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return !first && !second; }));
    EXPECT_TRUE(frame.projectWindows().empty());
}

TEST_F(MainFrameTest, ModifiedMarkAddsOneStarToTheActiveProjectWindow)
{
    CMainFrame frame;
    QMdiSubWindow* w = frame.workspace()->addSubWindow(new QWidget);
    w->setWindowTitle("demo");
    w->show();
    frame.workspace()->setActiveSubWindow(w);
    frame.SetModifiedMark(true);
    EXPECT_EQ(w->windowTitle(), "demo") << "only project windows carry the mark";

    frame.AddProjectWindow(w);
    frame.SetModifiedMark(true);
    // The mark is set twice to show that a second call adds no second star, and taken off twice
    // below for the same reason.
    frame.SetModifiedMark(true);
    EXPECT_EQ(w->windowTitle(), "demo*");
    // The Window menu follows the changed title without a call to BuildWindowMenu here.
    EXPECT_EQ(frame.windowMenu()->actions().last()->text(), "demo*");
    frame.SetModifiedMark(false);
    frame.SetModifiedMark(false);
    EXPECT_EQ(w->windowTitle(), "demo");
}

TEST_F(MainFrameTest, RetranslateShowsTheCurrentTranslationOfEveryText)
{
    CMainFrame frame;
    frame.frameStatusBar()->SetPaneText("Ready");
    // The second round proves that texts are looked up by their English original: a frame that
    // translated the text it shows would search for "&Datei" and never reach "D&atei".
    for (const char* german : { "&Datei", "D&atei" }) {
        m_services.setTranslation("&File", german);
        m_services.setTranslation("Kelvaro", "Kelvaro DE");
        m_services.setTranslation("Standard", "Standard DE");
        m_services.setTranslation("Time line", "Zeitleiste");
        m_services.setTranslation("E&xit", "&Beenden");
        m_services.setTranslation("Ready", "Bereit");
        frame.Retranslate();
        EXPECT_EQ(frame.menuBar()->actions().first()->text(), german);
        EXPECT_EQ(frame.windowTitle(), "Kelvaro DE");
        EXPECT_EQ(frame.toolBar(133)->windowTitle(), "Standard DE");
        EXPECT_EQ(frame.timelineDock()->windowTitle(), "Zeitleiste");
        EXPECT_EQ(frame.commandUi().action(ID_APP_EXIT)->text(), "&Beenden");
        // The exit command must still be in the tray menu after the texts have been renewed.
        EXPECT_TRUE(frame.trayMenu()->actions().contains(frame.commandUi().action(ID_APP_EXIT)));
        EXPECT_EQ(frame.frameStatusBar()->messageText(), "Bereit");
    }
}

TEST_F(MainFrameTest, HandedOverProjectOpensInAWindowAndOneThatCannotBeReadGivesTheOpenError)
{
    CMainFrame frame;
    const auto notAProject = m_programFolder / "demo.kvr";
    ASSERT_TRUE(WriteFileAtomically(notAProject, { std::vector<uint8_t> { 1, 2 } }).ok);
    const auto cutShort = m_programFolder / "short.kvr";
    // This content gets past the check that turns away demo.kvr and then ends too early, so it
    // leads to a different reason.
    ASSERT_TRUE(WriteFileAtomically(cutShort, { std::vector<uint8_t> { 0x21, 0x59, 0x07, 0x00, 20 } }).ok);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        { m_programFolder / "gone.kvr", "The file does not exist." },
        { notAProject, "The file is not a project." },
        { cutShort, "The file is cut short." },
    };
    for (const auto& [path, why] : cases) {
        // Boxes pile up over the cases, so each round waits for one more than it started with.
        const size_t before = m_services.boxes().size();
        ASSERT_TRUE(PostOpenFile(frame.windowId(), path.string()));
        ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return m_services.boxes().size() > before; }));
        EXPECT_EQ(m_services.boxTexts().back(), "Open file error!\n" + path.string() + "\n" + why);
        // A file that could not be opened must leave neither a window nor an entry in the recent
        // files.
        EXPECT_TRUE(frame.projectWindows().empty());
        EXPECT_TRUE(frame.recentFiles().empty());
    }

    // Two hand-overs close together: each opens its own project, whatever
    // the profile holds meanwhile.
    std::vector<std::string> paths;
    for (const char* name : { "demo", "other" }) {
        glimpser project;
        project.folder = (m_programFolder / name).string();
        project.name = name;
        std::filesystem::create_directories(project.folder);
        ASSERT_TRUE(project.save());
        paths.push_back(project.file_path().string());
        // No events are delivered inside this loop, so by the time the first message arrives the
        // entry already names the second project. A frame that went by this entry would not open
        // "demo" first.
        profile().WriteProfileString(kProfileApplication, "ddefilename", paths.back());
        ASSERT_TRUE(PostOpenFile(frame.windowId(), paths.back()));
    }
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return frame.projectWindows().size() == 2; }));
    EXPECT_EQ(frame.projectWindows()[0]->windowTitle(), "demo");
    EXPECT_EQ(frame.projectWindows()[1]->windowTitle(), "other");
    // The newest file comes first: "other" was opened last and heads the list.
    EXPECT_EQ(frame.recentFiles(), (std::vector<std::string> { paths[1], paths[0] }));
    EXPECT_EQ(m_services.boxes().size(), std::size(cases)) << "one box for each file that did not open";
    // A message whose path was taken, or never waited, opens nothing.
    ASSERT_TRUE(PostMessage(frame.windowId(), WM_KV_OPENFILE, 0, 0));
    // Nothing is expected to happen, so there is no condition to wait for; one pass over the
    // pending events has to do.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.projectWindows().size(), 2u);
}

// Boxes shown the way a modal box shows them: the event loop runs inside,
// so what was posted meanwhile arrives while the box is open.
class ModalBoxes : public kvtest::FakeAppServices {
public:
    using FakeAppServices::FakeAppServices;
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption) override
    {
        // open counts the boxes up at this moment and deepest keeps its highest value. A box
        // opened from inside processEvents() would enter here again and raise it to 2.
        deepest = std::max(deepest, ++open);
        QCoreApplication::processEvents();
        // The base class is called after the events, so a box is counted only once everything that
        // came in meanwhile has been handled.
        const int answer = FakeAppServices::ShowMainMessageBox(text, style, caption);
        --open;
        return answer;
    }
    int open = 0;
    int deepest = 0;
};

// Many later starts hand over files that cannot be opened: one box at a time
// (a box for each would open inside the one before, until the stack ends),
// the requests that came meanwhile reported together.
TEST_F(MainFrameTest, FailedHandOversWaitForTheOpenBoxAndShareOne)
{
    ModalBoxes boxes(m_programFolder.path());
    // These services are installed before the frame is built and take over from the fixture's, so
    // the boxes are counted here.
    kvtest::ScopedAppServices installed(boxes);
    CMainFrame frame;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back((m_programFolder / ("gone" + std::to_string(i) + ".kvr")).string());
        ASSERT_TRUE(PostOpenFile(frame.windowId(), paths.back()));
    }
    // The count alone could be met while a box is still up, so the wait also needs open to be back
    // at 0.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return boxes.boxCount() == 2 && boxes.open == 0; }));
    // One more pass gives a wrongly queued third box the chance to show before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.deepest, 1);
    const std::vector<std::string> texts = boxes.boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Open file error!\n" + paths[0] + "\nThe file does not exist.");
    std::string listed = "Open file error!";
    // The first box is for paths[0]. The other 11 arrive while it is open: the second box lists 8
    // of them, paths[1] to paths[8], and only counts the remaining 11 - 8 = 3.
    for (size_t i = 1; i < 9; ++i)
        listed += (i == 1 ? "\n" : "\n\n") + paths[i] + "\nThe file does not exist.";
    EXPECT_EQ(texts[1], listed + "\n\nMore files that could not be opened: 3");
}

TEST_F(MainFrameTest, GroupLibraryThatDidNotLoadIsNotOverwrittenAtExit)
{
    const auto path = m_services.GetDataFolder() / "group.dat";
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> tooMany { 20, 0, 0, 0, 0x2C, 0x01, 0, 0, 'x' };
    ASSERT_TRUE(WriteFileAtomically(path, { tooMany }).ok);
    {
        // The inner scope destroys the frame, which stands for the program's exit; only then is
        // the file read again.
        CMainFrame frame;
        EXPECT_TRUE(frame.groupLibrary().entries().empty());
    }
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(path, after).ok);
    EXPECT_EQ(after, tooMany);
}

TEST_F(MainFrameTest, RecordSettingsAreReadAndWrittenBack)
{
    // Only begin_key is set. The 80 and the 5 read below are the values used when an entry is
    // missing.
    profile().WriteProfileInt(kProfileApplication, "begin_key", 82);
    {
        CMainFrame frame;
        EXPECT_EQ(frame.recordSettings().beginKey, 82);
        EXPECT_EQ(frame.recordSettings().endKey, 80);
        EXPECT_EQ(frame.recordSettings().captureRate, 5);
    }
    // The default of -1 would show an entry that was never written. The test itself does not set
    // capture_rate, so the 5 must come from the frame.
    EXPECT_EQ(profile().GetProfileInt(kProfileApplication, "capture_rate", -1), 5);
    EXPECT_EQ(profile().GetProfileInt(kProfileApplication, "begin_key", -1), 82);
}

TEST_F(MainFrameTest, BarStateIsSavedAtCloseAndRestored)
{
    {
        CMainFrame frame;
        // The bar is hidden directly and not through its command, so what is saved must be the
        // bar's real state.
        frame.toolBar(134)->hide();
        frame.close();
    }
    CMainFrame again;
    EXPECT_FALSE(again.toolBar(134)->isVisibleTo(&again));
    EXPECT_TRUE(again.toolBar(133)->isVisibleTo(&again));
}

// The bars' context menu shows and hides every bar the user governs, and
// each stays as the user left it at the next start.
TEST_F(MainFrameTest, BarsContextMenuShowsAndHidesEveryBarAndTheChoiceIsKept)
{
    {
        CMainFrame frame;
        // createPopupMenu() hands the menu over to its caller, so the test has to delete it.
        const std::unique_ptr<QMenu> menu(frame.createPopupMenu());
        ASSERT_TRUE(menu);
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << a->text() + (a->isChecked() ? "+" : "");
        // Five entries are offered for seven toolbars and the time line; toolbars 137, 138 and 139
        // are left out.
        EXPECT_EQ(
            texts, QStringList({ "Standard &Toolbar+", "&Edit Toolbar+", "Layer", "Window", "Time&line+" }));
        // Every entry is switched once, so bars that were shown go and hidden ones appear; both
        // directions are then tested at the next start.
        for (QAction* a : menu->actions())
            a->trigger();
        EXPECT_FALSE(frame.toolBar(133)->isVisibleTo(&frame));
        EXPECT_FALSE(frame.toolBar(134)->isVisibleTo(&frame));
        EXPECT_TRUE(frame.toolBar(135)->isVisibleTo(&frame));
        EXPECT_TRUE(frame.toolBar(140)->isVisibleTo(&frame));
        EXPECT_FALSE(frame.timelineDock()->isVisibleTo(&frame));
        frame.close();
    }
    CMainFrame again;
    EXPECT_FALSE(again.toolBar(133)->isVisibleTo(&again));
    EXPECT_FALSE(again.toolBar(134)->isVisibleTo(&again));
    EXPECT_TRUE(again.toolBar(135)->isVisibleTo(&again));
    EXPECT_TRUE(again.toolBar(140)->isVisibleTo(&again));
    const std::unique_ptr<QMenu> menu(again.createPopupMenu());
    EXPECT_TRUE(menu->actions().at(2)->isChecked()) << "the layer toolbar shows as shown";
}

TEST_F(MainFrameTest, MessageBoxCarriesTheProductNameAndTheIconRule)
{
    m_services.setTranslation("Kelvaro", "Kelvaro!");
    // The styles are the Win32 message box numbers: 0 is OK, 4 Yes/No, 5 Retry/Cancel, and 0x40
    // the information icon. Without an icon flag the box must fall back to a warning.
    const struct {
        unsigned style;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        { 0, QMessageBox::Warning, QMessageBox::Ok },
        { 4, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No },
        { 0x40, QMessageBox::Information, QMessageBox::Ok },
        { 5, QMessageBox::Warning, QMessageBox::Retry | QMessageBox::Cancel },
    };
    for (const auto& c : cases) {
        // The box is built but not run, so nothing blocks the test, and it needs no frame as its
        // parent.
        auto box = CMainFrame::BuildMainMessageBox(nullptr, "Something happened", c.style);
        EXPECT_EQ(box->windowTitle(), "Kelvaro!");
        EXPECT_EQ(box->text(), "Something happened");
        EXPECT_EQ(box->icon(), c.icon) << c.style;
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.style;
    }
    // A box with a caption of its own, translated too.
    m_services.setTranslation("Sound not available", "Kein Ton");
    EXPECT_EQ(CMainFrame::BuildMainMessageBox(nullptr, "Busy", MB_RETRYCANCEL, "Sound not available")
                  ->windowTitle(),
        "Kein Ton");
}

TEST_F(MainFrameTest, StatusWindowIsCentredOverTheFrameAndGoesAway)
{
    CMainFrame frame;
    frame.setGeometry(100, 100, 900, 700);
    frame.ShowStatusWindow("Compressing...");
    ASSERT_NE(frame.statusWindow(), nullptr);
    EXPECT_EQ(frame.statusWindow()->message(), "Compressing...");
    // Halving the sizes can shift a centre by one pixel in each direction; manhattanLength() adds
    // both shifts, hence the limit of 2.
    EXPECT_LE(
        (frame.statusWindow()->frameGeometry().center() - frame.frameGeometry().center()).manhattanLength(),
        2);
    frame.HideStatusWindow();
    EXPECT_EQ(frame.statusWindow(), nullptr);
}

TEST_F(MainFrameTest, LooksRightOffscreen)
{
    WriteMainToolbarPicture();
    CMainFrame frame;
    frame.resize(1024, 720);
    frame.show();
    frame.frameStatusBar()->SetPaneText("Ready");
    QCoreApplication::processEvents();
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is meant for looking at; the result of saving it is not checked, so a failed
    // write does not fail the test.
    shot.save(QString(KV_BINARY_DIR) + "/main_frame_offscreen.png");
    EXPECT_GT(frame.workspace()->height(), 300);
    EXPECT_GE(frame.frameStatusBar()->height(), 24);
}

} // namespace
} // namespace kv
