// Every command the frame can run is one a user can find and use: a menu
// item, a toolbar button, a context menu or a key that the program shows in
// some state, enabled in at least one of them. The tests take the real frame
// through those states (nothing open, a project open, an object focused, a
// multi-selection, a group, two sounds, flags, the crop scene, the loading
// screen), each brought about as a user does it: with a command the state
// before offers, or with the objects an editing gesture would make. In each
// they note what the menu bar, the toolbars shown, the context menus, the
// keys and (where the desktop has one) the tray menu offer. The few commands
// nothing offers on purpose are named below with the reason.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/editing_view.h"
#include "objects/s_action.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/frame_tray_icon.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/toolbar/colour_menu_button.h"
#include "shell/widgets/toolbar/line_type_button.h"
#include "shell/widgets/toolbar/switch_button.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "views/timeline/timeline_markers.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// Commands with a handler that no menu, toolbar, context menu or key offers,
// and why.
const std::map<int, const char*> kLeftUnreached = {
    { 32777, "Pause: the Control menu's Play item pauses while the project plays" },
    { 32966, "the vector path editor: kept for completeness, nothing in the program issues it" },
    { 32935, "Rewind: the same step as Step Back (32782)" },
    { 32936, "Fast Forward: the same step as Step Forward (32781)" },
};

// The tray menu's commands that nothing else offers, and what a desktop
// without a tray (as the tests' desktop) has instead.
const std::map<int, const char*> kTrayOnly = {
    { 154, "the recording window's Start button starts the armed recording" },
    { 155, "the recording window's Pause button" },
    { 156, "the recording window's Resume button (the Pause button while paused)" },
    { 32790, "the recording window's Stop button" },
    { 32791,
        "Popup Kelvaro: the main window hides only while a recording is armed or runs, and the "
        "recording window's Stop ends or gives up the recording and brings the main window back" },
};

// What the program offers in one state: each command some way in shows,
// and whether one of them offers it enabled.
using Offer = std::map<int, bool>;

void Add(Offer& offer, const QAction* a)
{
    if (!a || !a->isVisible() || !a->data().isValid())
        return;
    bool& enabled = offer[a->data().toInt()];
    enabled = enabled || a->isEnabled();
}

void AddMenu(Offer& offer, const QMenu* menu)
{
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->menu())
            AddMenu(offer, a->menu());
        else
            Add(offer, a);
    }
}

// The buttons a shown toolbar shows: plain ones, and the special buttons
// with their commands (and the switch button's drop-down).
void AddToolbar(Offer& offer, const QToolBar* bar)
{
    if (!bar->isVisible())
        return;
    for (QAction* a : bar->actions()) {
        const QWidget* w = bar->widgetForAction(a);
        if (!w || !w->isVisible())
            continue;
        if (a->data().isValid()) {
            Add(offer, a);
        } else if (const auto* button = qobject_cast<const CSwitchButton*>(w)) {
            Add(offer, button->command());
            AddMenu(offer, button->dropDown());
        } else if (const auto* colour = qobject_cast<const CBCGColorMenuButton*>(w)) {
            Add(offer, colour->command());
        } else if (const auto* width = qobject_cast<const CBCGLineTypeMenuButton*>(w)) {
            Add(offer, width->command());
        }
    }
}

// The editing view's context menu as a right-click opens it.
void AddViewMenu(Offer& offer, CCamView& view)
{
    const QPoint at(20, 20);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "a right-click on the view opens its menu";
    AddMenu(offer, menu);
    menu->close();
}

// A test project of 8 recorded frames with a play bar.
std::string MakeProject(const std::filesystem::path& root)
{
    kvtest::SyntheticOptions options;
    options.frames = 8;
    std::unique_ptr<glimpser> project = kvtest::syntheticRecording(options);
    project->folder = (root / "Reach").string();
    project->name = "Reach";
    project->control_bar_style = 1;
    std::filesystem::create_directories(project->folder);
    EXPECT_TRUE(project->save());
    return project->file_path().string();
}

// The real frame taken through the states, once for every test below.
class Tour {
public:
    Tour()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
        m_projectPath = MakeProject(m_root.path());
        frame = std::make_unique<CMainFrame>();
        frame->resize(1000, 800);
        frame->show();
        // A shown frame is kept whole on its screen, and the offscreen
        // screen is smaller than the frame whose bars the tour reads: it is
        // made large again once it is up.
        EXPECT_TRUE(kvtest::deliverEventsUntil(
            [&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }));
        frame->resize(1000, 800);
    }
    ~Tour()
    {
        frame.reset();
        setDocumentObjectsFactory(m_previousObjects);
    }

    struct Scene {
        const char* name;
        std::function<void(Tour&)> enter;
    };
    // In order: each scene starts where the one before left the program.
    static const std::vector<Scene>& Scenes()
    {
        static const std::vector<Scene> scenes = {
            { "nothing open", [](Tour&) {} },
            { "a project open", [](Tour& t) { t.frame->OpenProjectByPath(t.m_projectPath); } },
            { "every bar the bars' menu offers switched on",
                [](Tour& t) {
                    const std::unique_ptr<QMenu> menu(t.frame->createPopupMenu());
                    for (QAction* a : menu->actions())
                        if (a->isCheckable() && !a->isChecked())
                            a->trigger();
                } },
            { "an object has the focus",
                [](Tour& t) {
                    Shap* rect = t.AddObject(std::make_unique<SRect>(10000, 10300));
                    t.editor().ClearMultiSelection();
                    t.editor().SetFocusObject(rect);
                } },
            { "an object copied", [](Tour& t) { t.Click(57634); } },
            { "objects multi-selected",
                [](Tour& t) {
                    t.editor().AddToSelection(t.AddObject(std::make_unique<SRect>(10000, 10300)));
                    t.editor().AddToSelection(t.AddObject(std::make_unique<SRect>(10000, 10300)));
                } },
            { "a group has the focus", [](Tour& t) { t.Click(32919); } },
            { "two sounds selected",
                [](Tour& t) {
                    t.editor().ClearMultiSelection();
                    for (int i = 0; i < 2; ++i)
                        t.editor().AddToSelection(t.AddObject(std::make_unique<SSoundA>(10000, 10300)));
                } },
            { "a stop flag, and an action at the position",
                [](Tour& t) {
                    t.Click(240);
                    glimpser& document = *t.frame->currentDocument();
                    auto action = std::make_unique<SAction>();
                    action->time = int32_t(document.start_time + CurrentTimelineStrip()->GetPosition());
                    AddActionInOrder(document, std::move(action));
                } },
            { "at the end of the movie", [](Tour& t) { t.Click(32780); } },
            { "the crop scene", [](Tour& t) { t.Click(300); } },
            { "the crop given up", [](Tour& t) { t.Click(119); } },
            { "the loading screen", [](Tour& t) { t.Click(324); } },
            { "back from the loading screen", [](Tour& t) { t.Click(32886); } },
            { "the last edit undone", [](Tour& t) { t.Click(57643); } },
        };
        return scenes;
    }

    void Take()
    {
        for (const Scene& scene : Scenes()) {
            SCOPED_TRACE(scene.name);
            scene.enter(*this);
            // The align toolbar follows the multi-selection a moment later.
            EXPECT_TRUE(kvtest::deliverEventsUntil([&] {
                const CCamView* view = frame->activeView();
                return frame->toolBar(137)->isVisible() == (view && view->HasMultiSelection());
            }));
            offers.emplace_back(scene.name, Look());
            for (const auto& [barId, bar] : frame->toolBars())
                if (bar->isVisible())
                    barsShown[barId].insert(scene.name);
        }
    }

    // What the program offers now.
    Offer Look()
    {
        // Bars lay their buttons out once their posted layout requests are
        // handled.
        QCoreApplication::processEvents();
        frame->commandUi().UpdateStates();
        Offer offer;
        for (const QAction* a : frame->menuBar()->actions())
            if (a->menu())
                AddMenu(offer, a->menu());
        for (const auto& [barId, bar] : frame->toolBars())
            AddToolbar(offer, bar);
        for (const QAction* a : frame->actions())
            if (!a->shortcut().isEmpty())
                Add(offer, a);
        if (CCamView* view = frame->activeView(); view && view->GetDocument())
            AddViewMenu(offer, *view);
        CTimeLineView* host = TimelineHost();
        if (host && host->isVisible() && host->strip()->ActiveDocument()) {
            const std::unique_ptr<QMenu> strip(host->strip()->BuildStripMenu(frame.get()));
            AddMenu(offer, strip.get());
            // The rows' menus (a right-click on the frame row or an object
            // row) are built from these layouts with the frame's actions.
            for (const auto& layout : { FrameRowMenuLayout(), ViewContextMenuLayout() })
                AddLayout(offer, layout);
        }
        if (frame->trayIcon()->available())
            AddMenu(offer, frame->trayMenu());
        return offer;
    }

    void AddLayout(Offer& offer, const std::vector<MenuItem>& items)
    {
        for (const MenuItem& item : items) {
            if (item.id)
                Add(offer, frame->commandUi().action(item.id));
            AddLayout(offer, item.items);
        }
    }

    // Runs a command as a click on it does; the program must offer it
    // enabled.
    void Click(int id)
    {
        const Offer now = Look();
        const auto it = now.find(id);
        EXPECT_TRUE(it != now.end() && it->second) << "command " << id << " is not offered enabled";
        EXPECT_TRUE(frame->commands().Run(id)) << id;
    }

    ObjectEditor& editor() { return frame->activeView()->editor(); }
    Shap* AddObject(std::unique_ptr<Shap> object) { return editor().AddObject(std::move(object)); }

    // Commands offered in some state / offered enabled in some state.
    std::set<int> Reached() const
    {
        std::set<int> ids;
        for (const auto& [scene, offer] : offers)
            for (const auto& [id, enabled] : offer)
                ids.insert(id);
        return ids;
    }
    std::set<int> EnabledSomewhere() const
    {
        std::set<int> ids;
        for (const auto& [scene, offer] : offers)
            for (const auto& [id, enabled] : offer)
                if (enabled)
                    ids.insert(id);
        return ids;
    }

    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<std::string, Offer>> offers;
    std::map<int, std::set<std::string>> barsShown;

private:
    kvtest::TempDir m_programFolder;
    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
    std::string m_projectPath;
};

class CommandReach : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_tour = new Tour;
        s_tour->Take();
    }
    static void TearDownTestSuite()
    {
        delete s_tour;
        s_tour = nullptr;
    }
    static Tour& tour() { return *s_tour; }

private:
    static inline Tour* s_tour = nullptr;
};

TEST_F(CommandReach, EveryHandledCommandIsOfferedOrNamedAsLeftOut)
{
    const CommandTable& table = tour().frame->commands();
    const std::set<int> reached = tour().Reached();
    for (const CommandInfo& info : table.Commands())
        if (table.HasHandler(info.id) && !reached.count(info.id)) {
            EXPECT_TRUE(kLeftUnreached.count(info.id) || kTrayOnly.count(info.id))
                << "command " << info.id << " is handled but unreached";
        }
    for (const auto& [id, why] : kLeftUnreached) {
        EXPECT_FALSE(reached.count(id)) << "command " << id << " is reached now; take it off the list";
        EXPECT_TRUE(table.HasHandler(id)) << "command " << id << " has no handler now; take it off the list";
    }
    // What the scenes need to be entered and left is reached.
    for (int id : { 324, 32886, 32887, 327, 331, 300, 118, 119, 32938, 32939, 951, 32937, 294, 296, 297 })
        EXPECT_TRUE(reached.count(id)) << id;
}

TEST_F(CommandReach, EveryOfferedCommandIsEnabledInSomeState)
{
    const std::set<int> enabled = tour().EnabledSomewhere();
    for (int id : tour().Reached())
        if (tour().frame->commands().Find(id)) {
            EXPECT_TRUE(enabled.count(id)) << "command " << id << " is offered but never enabled";
        }
}

TEST_F(CommandReach, EveryToolbarShowsInSomeState)
{
    // The bars that come with what is edited show in its state, and not
    // while a project is only open.
    const std::map<int, const char*> comesWith
        = { { 137, "objects multi-selected" }, { 138, "the crop scene" }, { 139, "the loading screen" } };
    for (const auto& [barId, bar] : tour().frame->toolBars()) {
        const std::set<std::string>& shown = tour().barsShown[barId];
        EXPECT_FALSE(shown.empty()) << "toolbar " << barId << " never shows";
        if (comesWith.count(barId)) {
            EXPECT_TRUE(shown.count(comesWith.at(barId))) << "toolbar " << barId;
            EXPECT_FALSE(shown.count("a project open")) << "toolbar " << barId;
        }
    }
}

TEST_F(CommandReach, WithoutATrayEveryTrayCommandIsReachedElsewhere)
{
    std::set<int> tray;
    std::function<void(const std::vector<MenuItem>&)> collect = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.id)
                tray.insert(item.id);
            collect(item.items);
        }
    };
    collect(TrayMenuLayout());
    // Reached without the tray menu: the tests' desktop has no tray.
    ASSERT_FALSE(tour().frame->trayIcon()->available());
    const std::set<int> reached = tour().Reached();
    for (int id : tray)
        EXPECT_TRUE(reached.count(id) || kTrayOnly.count(id))
            << "command " << id << " is only in the tray menu";
    for (const auto& [id, instead] : kTrayOnly) {
        EXPECT_TRUE(tray.count(id)) << "command " << id << " has left the tray menu; take it off the list";
        EXPECT_FALSE(reached.count(id)) << "command " << id << " is reached now; take it off the list";
    }
    // The recording window that stands in for the tray has its buttons.
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("recordingWindow"))
            window = w;
    ASSERT_NE(window, nullptr) << "without a tray the recording gets a window of its own";
    for (const char* button : { "recordStart", "recordPause", "recordStop" })
        EXPECT_NE(window->findChild<QPushButton*>(QLatin1String(button)), nullptr) << button;
}

TEST_F(CommandReach, NoTwoCommandsShareAKey)
{
    // Keys that act in the main window: those of actions shown in it.
    std::map<QString, std::set<const QAction*>> owners;
    for (const QAction* a : tour().frame->findChildren<QAction*>()) {
        bool inWindow = false;
        for (const QObject* o : a->associatedObjects())
            if (const auto* w = qobject_cast<const QWidget*>(o); w && w->window() == tour().frame.get())
                inWindow = true;
        if (inWindow)
            for (const QKeySequence& key : a->shortcuts())
                owners[key.toString(QKeySequence::PortableText)].insert(a);
    }
    EXPECT_FALSE(owners.empty());
    for (const auto& [key, actions] : owners) {
        std::string names;
        for (const QAction* a : actions)
            names.append(" ")
                .append(a->data().toString().toStdString())
                .append(" (")
                .append(a->text().toStdString())
                .append(")");
        EXPECT_EQ(actions.size(), 1u) << key.toStdString() << " belongs to" << names;
    }
}

TEST_F(CommandReach, MenusAreDrawnForALook)
{
    CMainFrame& frame = *tour().frame;
    const auto shots = std::filesystem::path(KV_BINARY_DIR) / "test-output" / "menus";
    std::filesystem::create_directories(shots);
    int n = 0;
    for (QAction* a : frame.menuBar()->actions())
        if (QMenu* menu = a->menu()) {
            QList<QMenu*> menus = menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
            menus.prepend(menu);
            for (QMenu* shown : menus) {
                shown->adjustSize();
                EXPECT_TRUE(shown->grab().save(
                    QString::fromStdString((shots / ("menu" + std::to_string(n++) + ".png")).string())));
            }
        }
    QMenu* rowMenu = frame.commandUi().BuildMenu("", FrameRowMenuLayout(), &frame);
    rowMenu->adjustSize();
    EXPECT_TRUE(rowMenu->grab().save(QString::fromStdString((shots / "frame_row_menu.png").string())));
}

} // namespace
} // namespace kv
