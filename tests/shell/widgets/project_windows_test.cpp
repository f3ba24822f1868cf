// The main frame's project windows as a user meets them: opening, the tabs
// that follow the windows, the recent list in the File menu, saving and the
// question asked when a modified project closes.
#include "shell/widgets/main_frame.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/save_as/project_location_dlg.h"
#include "export/block_packer.h"
#include "export/export_images.h"
#include "export/export_job.h"
#include "export/export_options.h"
#include "objects/document_objects_impl.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/frame_rules.h"
#include "shell/portfolio/portfolio.h"
#include "shell/project/recent_projects.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/mdi_tab_wnd.h"
#include "shell/widgets/my_status_bar.h"
#include "shell/widgets/portfolio/portfolio_dlg.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/view_composer.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProjectWindows : public ::testing::Test {
protected:
    ProjectWindows()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
    }
    ~ProjectWindows() override { setDocumentObjectsFactory(m_previousObjects); }

    // Saves an empty project <root>/<name>/<name>.kvr with the given author.
    fs::path MakeProject(const std::string& name, const std::string& author = {})
    {
        glimpser project;
        project.folder = (m_root / name).string();
        project.name = name;
        project.author = author;
        fs::create_directories(project.folder);
        EXPECT_TRUE(project.save());
        return project.file_path();
    }

    static std::string AuthorIn(const fs::path& path)
    {
        glimpser project;
        EXPECT_TRUE(project.load(path));
        return project.author;
    }

    // Windows closed from the test body, outside any event handler, go once
    // the deletions they asked for are carried out.
    static bool Gone(const QPointer<CMDICamChild>& window)
    {
        return kvtest::deliverEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !window;
        });
    }

    // A recording of 20 frames saved as <root>/<name>/<name>.kvr; none
    // when it could not be saved.
    std::unique_ptr<glimpser> SavedRecording(const std::string& name)
    {
        kvtest::SyntheticOptions options;
        options.frames = 20;
        std::unique_ptr<glimpser> recording = kvtest::syntheticRecording(options);
        recording->folder = (m_root / name).string();
        recording->name = name;
        fs::create_directories(recording->folder);
        if (!recording->save())
            return nullptr;
        return recording;
    }

    static CMDICamChild* Window(CMainFrame& frame, size_t index)
    {
        return qobject_cast<CMDICamChild*>(frame.projectWindows().at(index));
    }

    static CMdiTabWnd& Strip(CMainFrame& frame)
    {
        return *static_cast<CMdiTabWnd*>(frame.frameStatusBar()->tabStrip());
    }

    static QStringList TabTitles(CMainFrame& frame)
    {
        QStringList titles;
        for (int i = 0; i < Strip(frame).count(); ++i)
            titles << Strip(frame).tab(i)->title;
        return titles;
    }

    // The user edits the project: the document changes and the view knows.
    static void Edit(CMDICamChild* window, const std::string& author)
    {
        window->document()->author = author;
        window->view()->SetModified(true);
    }

    // The File menu's entries between "Convert swf to exe..." and "Exit".
    static QStringList RecentMenuTexts(CMainFrame& frame)
    {
        QStringList texts;
        bool inside = false;
        for (QAction* a : frame.menuBar()->actions().first()->menu()->actions()) {
            if (a == frame.commandUi().action(ID_CONVERT_SWF)) {
                inside = true;
                continue;
            }
            if (a == frame.commandUi().action(ID_APP_EXIT))
                break;
            if (inside)
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return texts;
    }

    kvtest::TempDir m_programFolder;
    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
};

TEST_F(ProjectWindows, TabsFollowTheWindowsAsTheyOpenActivateAndClose)
{
    const fs::path alpha = MakeProject("Alpha");
    const fs::path beta = MakeProject("Beta");
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(alpha.string());
    frame.OpenProjectByPath(beta.string());
    ASSERT_EQ(frame.projectWindows().size(), 2u);
    QPointer<CMDICamChild> first = Window(frame, 0);
    CMDICamChild* second = Window(frame, 1);
    EXPECT_EQ(first->windowTitle(), "Alpha");
    EXPECT_EQ(TabTitles(frame), QStringList({ "Alpha", "Beta" }));
    EXPECT_EQ(frame.activeProjectWindow(), second);
    EXPECT_EQ(frame.currentDocument(), second->document());
    EXPECT_EQ(Strip(frame).activeTab(), second->tab());
    EXPECT_TRUE(second->view()->IsActive());

    // The same project in another letter case activates its window.
    std::string upper = alpha.string();
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    frame.OpenProjectByPath(upper);
    EXPECT_EQ(frame.projectWindows().size(), 2u);
    EXPECT_EQ(frame.activeProjectWindow(), first);
    EXPECT_EQ(Strip(frame).activeTab(), first->tab());
    EXPECT_FALSE(second->view()->IsActive());
    EXPECT_EQ(frame.recentFiles(), (std::vector<std::string> { beta.string(), alpha.string() }));

    // A click on a tab activates its window.
    second->tab()->activate();
    EXPECT_EQ(frame.activeProjectWindow(), second);
    EXPECT_EQ(Strip(frame).activeTab(), second->tab());

    first->close();
    ASSERT_TRUE(Gone(first));
    EXPECT_EQ(TabTitles(frame), QStringList({ "Beta" }));
    QPointer<CMDICamChild> last = second;
    second->close();
    ASSERT_TRUE(Gone(last));
    EXPECT_TRUE(frame.projectWindows().empty());
    EXPECT_EQ(Strip(frame).count(), 0);
    EXPECT_EQ(frame.activeProjectWindow(), nullptr);
    EXPECT_EQ(frame.currentDocument(), nullptr);
    EXPECT_TRUE(m_services.boxes().empty());
}

TEST_F(ProjectWindows, RecentListComesFromTheProfileNewestFirstAndGoesBackInOrder)
{
    const fs::path a = MakeProject("A");
    const fs::path b = MakeProject("B");
    const std::string c = (m_root / "C" / "C.kvr").string(); // gone since
    WriteSetting(setting::recent_num, 3);
    WriteSetting(setting::recent_file, 0, a.string());
    WriteSetting(setting::recent_file, 1, b.string());
    WriteSetting(setting::recent_file, 2, c);
    {
        CMainFrame frame;
        EXPECT_EQ(RecentMenuTexts(frame),
            QStringList({ "-", QString::fromStdString(c), QString::fromStdString(b.string()),
                QString::fromStdString(a.string()), "-" }));

        // The third item (106) is A; a gone entry gives the open error.
        QMenu* file = frame.menuBar()->actions().first()->menu();
        for (QAction* item : file->actions())
            if (item->data().toInt() == 106)
                item->trigger();
        ASSERT_EQ(frame.projectWindows().size(), 1u);
        EXPECT_EQ(Window(frame, 0)->windowTitle(), "A");
        frame.OnRecentFile(104); // A, now at the head: its window again
        EXPECT_EQ(frame.projectWindows().size(), 1u);
        frame.OnRecentFile(105); // C, which is gone
        EXPECT_EQ(m_services.boxTexts(),
            std::vector<std::string> { "Open file error!\n" + c + "\nThe file does not exist." });
        frame.OnRecentFile(109); // beyond the list
        EXPECT_EQ(m_services.boxes().size(), 1u);
        EXPECT_EQ(RecentMenuTexts(frame).size(), 5) << "one separator of their own, however often rebuilt";
    }
    EXPECT_EQ(ReadSetting(setting::recent_num), 3);
    EXPECT_EQ(ReadSetting(setting::recent_file, 0), b.string());
    EXPECT_EQ(ReadSetting(setting::recent_file, 1), c);
    EXPECT_EQ(ReadSetting(setting::recent_file, 2), a.string()) << "the reopened A is the newest";
}

TEST_F(ProjectWindows, SaveWritesTheProjectOnlyWhenItChangedAndItReopensAsSaved)
{
    const fs::path path = MakeProject("Demo", "before");
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(path.string());
    CMDICamChild* window = Window(frame, 0);
    CommandUi& ui = frame.commandUi();

    ui.UpdateStates();
    EXPECT_FALSE(ui.action(ID_FILE_SAVE)->isEnabled());
    window->document()->author = "unsaved";
    frame.SaveActiveProject();
    EXPECT_EQ(AuthorIn(path), "before") << "nothing is saved without the modified flag";

    Edit(window, "after");
    EXPECT_EQ(window->windowTitle(), "Demo*");
    ui.UpdateStates();
    ASSERT_TRUE(ui.action(ID_FILE_SAVE)->isEnabled());
    ui.action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(AuthorIn(path), "after");
    EXPECT_EQ(window->windowTitle(), "Demo");
    EXPECT_FALSE(window->view()->IsModified());

    // Closed without a question, and opened again as saved.
    QPointer<CMDICamChild> closing = window;
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(Gone(closing));
    frame.OpenProjectByPath(path.string());
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    EXPECT_EQ(frame.currentDocument()->author, "after");
    EXPECT_TRUE(m_services.boxes().empty());
}

TEST_F(ProjectWindows, SaveAsMovesTheProjectIntoAFolderOfItsNewNameWithItsSound)
{
    const fs::path path = MakeProject("Demo", "me");
    std::ofstream(path.parent_path() / "Demo.wav") << "RIFF";
    {
        glimpser project;
        ASSERT_TRUE(project.load(path));
        project.sound_file = "Demo.wav";
        ASSERT_TRUE(project.save());
    }
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(path.string());
    CMDICamChild* window = Window(frame, 0);

    ASSERT_TRUE(frame.SaveActiveProjectAs((m_root / "Copies" / "Other.kvr").string()));
    const fs::path moved = m_root / "Copies" / "Other" / "Other.kvr";
    EXPECT_EQ(AuthorIn(moved), "me");
    EXPECT_TRUE(fs::exists(moved.parent_path() / "Demo.wav"));
    EXPECT_TRUE(fs::exists(path.parent_path() / "Demo.wav")) << "the old folder keeps its copy";
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(window->windowTitle(), "Other");
    EXPECT_EQ(frame.recentFiles().front(), moved.string());

    // A place that cannot be made leaves the project where it was.
    std::ofstream(m_root / "blocked") << "a file, not a folder";
    EXPECT_FALSE(frame.SaveActiveProjectAs((m_root / "blocked" / "X.kvr").string()));
    EXPECT_EQ(window->document()->file_path(), moved);
    EXPECT_EQ(m_services.boxes().size(), 1u);

    // A save that fails in the new folder takes back the copies made for it
    // and keeps what the folder held before.
    const fs::path third = m_root / "Third";
    fs::create_directories(third / "Third.kvr"); // a folder where the file goes
    std::ofstream(third / "kept.txt") << "the user's";
    std::ofstream(third / "Demo.wav") << "another sound";
    EXPECT_FALSE(frame.SaveActiveProjectAs((m_root / "Third.kvr").string()));
    EXPECT_EQ(window->document()->file_path(), moved);
    EXPECT_EQ(window->document()->sound_file, "Demo.wav");
    EXPECT_FALSE(fs::exists(third / "Demo_1.wav"));
    EXPECT_EQ(ReadText(third / "Demo.wav"), "another sound");
    EXPECT_TRUE(fs::exists(third / "kept.txt"));
    EXPECT_TRUE(fs::exists(moved.parent_path() / "Demo.wav"));

    // A folder that holds another file of the sound's name keeps it; the
    // saved project uses its own sound, copied beside it.
    const fs::path fourth = m_root / "Fourth";
    fs::create_directories(fourth);
    std::ofstream(fourth / "Demo.wav") << "another sound";
    ASSERT_TRUE(frame.SaveActiveProjectAs((m_root / "Fourth.kvr").string()));
    EXPECT_EQ(ReadText(fourth / "Demo.wav"), "another sound");
    EXPECT_EQ(ReadText(fourth / "Demo_1.wav"), "RIFF");
    glimpser saved;
    ASSERT_TRUE(saved.load(fourth / "Fourth.kvr"));
    EXPECT_EQ(saved.sound_file, "Demo_1.wav");
}

// After Save as the project is the saved one under its new name: its window,
// its tab and the frame's title show that name without the modified mark,
// and closing asks nothing.
TEST_F(ProjectWindows, SaveAsLeavesTheProjectSavedUnderItsNewNameEverywhere)
{
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(MakeProject("Demo").string());
    CMDICamChild* window = Window(frame, 0);
    Edit(window, "changed");
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [Demo*]");

    ASSERT_TRUE(frame.SaveActiveProjectAs((m_root / "Other.kvr").string()));
    EXPECT_FALSE(window->view()->IsModified());
    EXPECT_EQ(window->windowTitle(), "Other");
    EXPECT_EQ(TabTitles(frame), QStringList { "Other" });
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [Other]");
    EXPECT_EQ(AuthorIn(m_root / "Other" / "Other.kvr"), "changed");

    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(m_services.boxTexts().empty()) << ::testing::PrintToString(m_services.boxTexts());
}

// The frame's title follows what it tells through every change: an edit,
// the loading screen entered and left, a save, another window, the last
// window closed.
TEST_F(ProjectWindows, TheFrameTitleFollowsTheProjectsStateThroughEveryChange)
{
    constexpr int kEnterLoadingScreen = 324;
    constexpr int kExitLoadingScreen = 32886;
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "Kelvaro");
    frame.OpenProjectByPath(MakeProject("demo1").string());
    QPointer<CMDICamChild> first = Window(frame, 0);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo1]");
    Edit(first, "x");
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo1*]");

    frame.commands().Run(kEnterLoadingScreen);
    ASSERT_EQ(first->view()->GetScene(), 1);
    EXPECT_EQ(frame.windowTitle(), "[Loading screen] - Kelvaro - [demo1*]");
    frame.commands().Run(kExitLoadingScreen);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo1*]");
    frame.SaveActiveProject();
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo1]");

    frame.OpenProjectByPath(MakeProject("demo2").string());
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo2]");
    frame.commands().Run(kEnterLoadingScreen);
    EXPECT_EQ(frame.windowTitle(), "[Loading screen] - Kelvaro - [demo2*]");
    frame.findChild<QMdiArea*>("workspace")->setActiveSubWindow(first);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [demo1]") << "the first project shows its movie";

    QPointer<CMDICamChild> second = Window(frame, 1);
    m_services.queueAnswer(IDNO);
    EXPECT_TRUE(second->close());
    ASSERT_TRUE(Gone(second));
    EXPECT_TRUE(first->close());
    ASSERT_TRUE(Gone(first));
    EXPECT_EQ(frame.windowTitle(), "Kelvaro");
}

// Closing the frame with several modified projects asks for the first; Cancel
// keeps every window and the frame.
TEST_F(ProjectWindows, CancelInTheCloseQuestionKeepsEveryWindow)
{
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(MakeProject("One").string());
    frame.OpenProjectByPath(MakeProject("Two").string());
    Edit(Window(frame, 0), "x");
    Edit(Window(frame, 1), "y");

    m_services.queueAnswer(IDCANCEL);
    EXPECT_FALSE(frame.close());
    kvtest::deliverEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(frame.projectWindows().size(), 2u);
    EXPECT_EQ(m_services.boxTexts(),
        std::vector<std::string> { "Save changes to Kelvaro document \"One\" before closing?" });
    EXPECT_EQ(m_services.boxes().back().style & 0xF, MB_YESNOCANCEL);
}

// Yes saves the closing window's own project, also when another window is
// the active one.
TEST_F(ProjectWindows, YesSavesTheClosingWindowsOwnProject)
{
    const fs::path one = MakeProject("One", "old");
    const fs::path two = MakeProject("Two", "old");
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(one.string());
    frame.OpenProjectByPath(two.string());
    QPointer<CMDICamChild> first = Window(frame, 0);
    CMDICamChild* second = Window(frame, 1);
    Edit(first, "one's edit");
    Edit(second, "two's edit");
    ASSERT_EQ(frame.activeProjectWindow(), second);

    m_services.queueAnswer(IDYES);
    EXPECT_TRUE(first->close());
    ASSERT_TRUE(Gone(first));
    EXPECT_EQ(m_services.boxTexts().front(), "Save changes to Kelvaro document \"One\" before closing?");
    EXPECT_EQ(AuthorIn(one), "one's edit");
    EXPECT_EQ(AuthorIn(two), "old");
    EXPECT_TRUE(second->view()->IsModified());
    EXPECT_EQ(frame.recentFiles().front(), one.string());

    // A save that fails keeps the window, so the edit is not lost.
    fs::remove_all(two.parent_path());
    std::ofstream(two.parent_path()) << "a file where the folder was";
    m_services.queueAnswer(IDYES);
    EXPECT_FALSE(second->close());
    EXPECT_EQ(frame.projectWindows().size(), 1u);
    EXPECT_EQ(m_services.boxes().size(), 3u) << "the question, the next question and the save's error";
}

TEST_F(ProjectWindows, NoOnANewRecordingDeletesOnlyWhatTheRecordingMade)
{
    // The user named the recording after a folder that holds files of theirs.
    const fs::path folder = m_root / "Demo";
    const fs::path project = MakeProject("Demo");
    std::ofstream(folder / "Demo.wav") << "RIFF";
    std::ofstream(folder / "letter.txt") << "mine";
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(
        frame.OpenProjectFile(project.string(), true, { project.string(), (folder / "Demo.wav").string() }));
    QPointer<CMDICamChild> window = Window(frame, 0);
    Edit(window, "x");
    // The recording is a recent project from its Stop on, as the frame
    // lists it then.
    frame.AddRecentFile(project.string());

    m_services.queueAnswer(IDNO);
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(Gone(window));
    EXPECT_FALSE(fs::exists(project));
    EXPECT_FALSE(fs::exists(folder / "Demo.wav"));
    EXPECT_TRUE(fs::exists(folder / "letter.txt"));
    EXPECT_TRUE(frame.recentFiles().empty()) << "the deleted recording stays in the recent list";

    // A project opened from a file keeps its files when closed with No.
    const fs::path kept = MakeProject("Kept");
    frame.OpenProjectByPath(kept.string());
    window = Window(frame, 0);
    Edit(window, "x");
    m_services.queueAnswer(IDNO);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(frame.recentFiles(), std::vector<std::string> { kept.string() });
}

// A recent project whose name is not UTF-8 shows readably in the File menu,
// its undecodable byte escaped, and its entry opens that very file.
TEST_F(ProjectWindows, ARecentProjectNamedInBytesThatAreNotTextShowsReadablyAndOpens)
{
    const fs::path project = MakeProject("caf\xe9");
    CMainFrame frame;
    frame.show();
    frame.AddRecentFile(project.string());
    frame.BuildRecentFilesMenu();
    QAction* entry = nullptr;
    for (QAction* a : frame.menuBar()->actions().value(0)->menu()->actions())
        if (a->data() == QVariant(RecentProjects::kFirstCommand))
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), (m_root / "caf\\xE9" / "caf\\xE9.kvr").string());
    entry->trigger();
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    EXPECT_EQ(Window(frame, 0)->document()->file_path(), project);
    EXPECT_TRUE(m_services.boxTexts().empty()) << m_services.boxTexts().front();
}

// The window of an opened project shows its first frame as the project's
// own composition of it, at 100 % and at 200 %.
TEST_F(ProjectWindows, AnOpenedProjectShowsItsFirstFrame)
{
    kvtest::SyntheticOptions options;
    options.frames = 5;
    options.samplesPerFrame = 0; // no pointer over the picture
    std::unique_ptr<glimpser> recording = kvtest::syntheticRecording(options);
    recording->folder = (m_root / "Shown").string();
    recording->name = "Shown";
    fs::create_directories(recording->folder);
    ASSERT_TRUE(recording->save());

    CMainFrame frame;
    frame.resize(1000, 800);
    frame.show();
    frame.OpenProjectByPath(recording->file_path().string());
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    CCamView* view = Window(frame, 0)->view();
    ASSERT_TRUE(view->IsReady());
    for (int zoom : { 100, 200 }) {
        view->SetZoom(zoom);
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Size client { shown.width(), shown.height() };
        const QImage own
            = ComposeViewImage(*view->GetDocument(), 0, zoom, client, view->GetScrollPosition(), false)
                  .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(own.size(), shown.size()) << zoom;
        EXPECT_TRUE(own == shown) << "zoom " << zoom;
    }
    // The movie at 100 % holds the first frame pixel for pixel.
    const QImage first = kvtest::referencePicture(*recording, recording->frames[0]->time);
    view->SetZoom(100);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int found = 0;
    for (int y = 0; y + first.height() <= shown.height() && !found; ++y)
        for (int x = 0; x + first.width() <= shown.width() && !found; ++x)
            if (shown.pixel(x, y) == first.pixel(0, 0)
                && shown.copy(x, y, first.width(), first.height()) == first)
                found = 1;
    EXPECT_EQ(found, 1) << "the first frame is in the window as recorded";
}

// An opened project's recorded blocks are packed ahead for the export the
// stored options would make (here at the low quality), and for none when
// that export makes the recording a screen video.
TEST_F(ProjectWindows, AnOpenedProjectIsPackedAheadForTheStoredExportOptions)
{
    kvtest::TempDir cache;
    kvtest::ScopedEnv cacheAt("XDG_CACHE_HOME", cache.path().string());
    std::unique_ptr<glimpser> recording = SavedRecording("Packed");
    ASSERT_TRUE(recording);
    const size_t blocks = BlockPacker::BlocksToPack(*recording, EXPORT_QUALITY_LOW).size();
    ASSERT_GT(blocks, 0u);
    for (bool screenVideo : { false, true }) {
        SCOPED_TRACE(screenVideo ? "screen video" : "bitmap blocks");
        WriteSetting(setting::swf_quality, 0);
        WriteSetting(setting::swf_ver, screenVideo ? 1 : 0);
        CMainFrame frame;
        frame.OpenProjectByPath(recording->file_path().string());
        ASSERT_EQ(frame.projectWindows().size(), 1u);
        const BlockPacker* packer = Window(frame, 0)->packer();
        if (screenVideo) {
            EXPECT_FALSE(packer);
        } else {
            ASSERT_TRUE(packer);
            EXPECT_EQ(packer->Total(), blocks);
        }
    }
}

// A change of the stored options that gives the blocks other forms starts
// packing ahead anew for those; one that does not leaves the packer be.
TEST_F(ProjectWindows, PackingAheadFollowsAChangeOfTheStoredOptions)
{
    kvtest::TempDir cache;
    kvtest::ScopedEnv cacheAt("XDG_CACHE_HOME", cache.path().string());
    std::unique_ptr<glimpser> recording = SavedRecording("Changed");
    ASSERT_TRUE(recording);
    WriteSetting(setting::swf_quality, 0);
    WriteSetting(setting::swf_ver, 0);
    WriteSetting(setting::swf_smooth, 1);
    CMainFrame frame;
    frame.OpenProjectByPath(recording->file_path().string());
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    CMDICamChild* window = Window(frame, 0);
    const BlockPacker* first = window->packer();
    ASSERT_TRUE(first);

    WriteSetting(setting::swf_smooth, 0);
    window->PackAheadForStoredOptions();
    EXPECT_EQ(window->packer(), first) << "restarted for the same forms";

    // High quality, then the other palette's low quality.
    for (auto [quality, palette] : { std::pair(1, 0), std::pair(0, 1) }) {
        SCOPED_TRACE(testing::Message() << "quality " << quality << ", palette " << palette);
        WriteSetting(setting::swf_quality, quality);
        WriteSetting(setting::swf_pal, palette);
        window->PackAheadForStoredOptions();
        const BlockPacker* packer = window->packer();
        ASSERT_TRUE(packer);
        ASSERT_TRUE(kvtest::deliverEventsUntil(
            [&] { return packer->Done() == packer->Total(); }, std::chrono::minutes(2)));
        const ExportOptions stored = LoadExportOptions(profile(), *recording, m_services.GetProgramFolder());
        const int code = ExportQualityCode(stored);
        BlockCache entries(BlockCache::DefaultFolder());
        for (const auto& block : BlockPacker::BlocksToPack(*recording, code)) {
            const auto form = ExportBlockForm(block, code, stored.palette);
            const auto found = entries.Find(ExportBlockKey(block, code, stored.palette));
            EXPECT_TRUE(!form || (found && found->kind == form->kind && found->data == form->data))
                << "a block not packed for the new options";
        }
    }

    WriteSetting(setting::swf_ver, 1);
    window->PackAheadForStoredOptions();
    EXPECT_FALSE(window->packer()) << "a screen video is made of the recording";
}

// Holds a packer in the middle of a block until the test lets it go (or a
// minute has passed).
struct HeldBlock {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool inside = false;
    static inline bool released = false;
    static void Step()
    {
        std::unique_lock hold(lock);
        inside = true;
        changed.notify_all();
        changed.wait_for(hold, std::chrono::minutes(1), [] { return released; });
        inside = false;
    }
    static bool Inside()
    {
        std::lock_guard hold(lock);
        return inside;
    }
    static void Release()
    {
        {
            std::lock_guard hold(lock);
            released = true;
        }
        changed.notify_all();
    }
};

// A project window closes without waiting for the block its packer is on
// (an idle thread on a busy machine may take long over it); the exit then
// waits for that block, and every entry the packer left is whole.
TEST_F(ProjectWindows, ClosingAWindowDoesNotWaitForItsPackersBlock)
{
    kvtest::TempDir cache;
    kvtest::ScopedEnv cacheAt("XDG_CACHE_HOME", cache.path().string());
    std::unique_ptr<glimpser> recording = SavedRecording("Held");
    ASSERT_TRUE(recording);
    WriteSetting(setting::swf_quality, 0);
    WriteSetting(setting::swf_ver, 0);
    BlockPacker::SetBlockStepForTests(&HeldBlock::Step);
    {
        CMainFrame frame;
        frame.OpenProjectByPath(recording->file_path().string());
        ASSERT_EQ(frame.projectWindows().size(), 1u);
        // The view holds packing still until it has been still a moment.
        ASSERT_TRUE(kvtest::deliverEventsUntil(&HeldBlock::Inside, std::chrono::minutes(1)));
        QPointer<CMDICamChild> window = Window(frame, 0);
        EXPECT_TRUE(window->close());
        ASSERT_TRUE(Gone(window));
        EXPECT_TRUE(HeldBlock::Inside()) << "the window waited for its packer's block";
    }
    HeldBlock::Release();
    JoinRetiredPackers();
    BlockPacker::SetBlockStepForTests(nullptr);
    EXPECT_FALSE(HeldBlock::Inside());
    // The block in hand was finished, and nothing after it; what is stored
    // is whole.
    const ExportOptions stored = LoadExportOptions(profile(), *recording, m_services.GetProgramFolder());
    const int code = ExportQualityCode(stored);
    BlockCache entries(BlockCache::DefaultFolder());
    size_t present = 0;
    for (const auto& block : BlockPacker::BlocksToPack(*recording, code)) {
        const auto found = entries.Find(ExportBlockKey(block, code, stored.palette));
        if (!found)
            continue;
        ++present;
        const auto form = ExportBlockForm(block, code, stored.palette);
        EXPECT_TRUE(form && form->kind == found->kind && form->data == found->data);
    }
    EXPECT_LE(present, 1u);
}

TEST_F(ProjectWindows, ADroppedFileOpensAsAProject)
{
    const fs::path path = MakeProject("Dropped");
    CMainFrame frame;
    frame.show();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(path.string())) });
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
    // The file opens once the drop has returned to the drag's source.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return !frame.projectWindows().empty(); }));
    EXPECT_TRUE(m_services.boxes().empty());
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    EXPECT_EQ(Window(frame, 0)->windowTitle(), "Dropped");
}

// A pupil's recording that cannot be read, chosen in Open for pupils, says
// which file and why, as File > Open does.
TEST_F(ProjectWindows, OpenForPupilsSaysWhyARecordingCannotBeOpened)
{
    const fs::path folder = PortfolioFolder(m_services.GetSpecialFolder(CSIDL_PERSONAL, true));
    const fs::path project = PortfolioProjectPath(folder, "Lesson");
    fs::create_directories(project.parent_path());
    std::ofstream(project) << "not a project";
    CMainFrame frame;
    frame.show();
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CEduDlg3*>(QApplication::activeModalWidget())) {
            pick.stop();
            dialog->findChild<QListWidget*>("entries")->setCurrentRow(0);
            dialog->accept();
        }
    });
    pick.start(5);
    constexpr int kOpenForPupils = 951;
    frame.commands().Run(kOpenForPupils);
    EXPECT_TRUE(frame.projectWindows().empty());
    EXPECT_EQ(m_services.boxTexts(),
        std::vector<std::string> {
            "Open file error!\n" + project.string() + "\nThe file is not a project." });
}

// A sample opens as a copy: saving it asks where the project goes and the
// program folder's file stays as shipped.
TEST_F(ProjectWindows, ASampleIsSavedWhereTheUserSaysAndStaysAsShipped)
{
    const fs::path sample = m_programFolder / "samples" / "record" / "record.kvr";
    {
        glimpser project;
        project.folder = sample.parent_path().string();
        project.name = "record";
        fs::create_directories(project.folder);
        ASSERT_TRUE(project.save());
    }
    const std::string shipped = [&] {
        std::ifstream in(sample, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    WriteSetting(setting::default_project_dir, m_root.path().string());
    CMainFrame frame;
    frame.show();
    constexpr int kRecordSample = 365;
    frame.commands().Run(kRecordSample);
    ASSERT_EQ(frame.projectWindows().size(), 1u);
    CMDICamChild* window = Window(frame, 0);
    Edit(window, "mine");

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CSaveAsDlg*>(QApplication::activeModalWidget())) {
            answer.stop();
            dialog->nameEdit()->setText("Mine");
            dialog->accept();
        }
    });
    answer.start(5);
    frame.SaveActiveProject();
    const fs::path mine = m_root / "Mine" / "Mine.kvr";
    EXPECT_EQ(AuthorIn(mine), "mine");
    std::ifstream in(sample, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), shipped);
    EXPECT_EQ(window->windowTitle(), "Mine");

    // Saved once elsewhere, the project saves where it now is.
    Edit(window, "mine again");
    frame.SaveActiveProject();
    EXPECT_EQ(AuthorIn(mine), "mine again");
    EXPECT_TRUE(m_services.boxTexts().empty()) << m_services.boxTexts().front();
}

// File > Open of a project moves the folder that the next new project and
// the next Open start in to the project's root; a file that does not open
// (a damaged one among others) leaves it where it was.
TEST_F(ProjectWindows, OnlyAProjectThatOpensMovesTheProjectsFolder)
{
    const fs::path root = m_root / "root";
    fs::create_directories(root);
    const fs::path damaged = m_root / "damaged" / "broken.kvr";
    fs::create_directories(damaged.parent_path());
    std::ofstream(damaged) << "not a project";
    glimpser project;
    project.folder = (m_root / "elsewhere" / "found").string();
    project.name = "found";
    fs::create_directories(project.folder);
    ASSERT_TRUE(project.save());
    WriteSetting(setting::default_project_dir, root.string());
    CMainFrame frame;
    frame.show();
    const struct {
        fs::path file;
        std::string folderAfter;
    } cases[] = {
        { damaged, root.string() },
        { project.file_path(), (m_root / "elsewhere").string() + "/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->selectFile(QString::fromStdString(c.file.string()));
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        answer.start(5);
        frame.commands().Run(ID_FILE_OPEN);
        EXPECT_EQ(ReadSetting(setting::default_project_dir, ""), c.folderAfter);
    }
    EXPECT_EQ(frame.projectWindows().size(), 1u);
    EXPECT_EQ(m_services.boxTexts().size(), 1u) << "the damaged file is not reported";
}

} // namespace
} // namespace kv
