#include "export/widgets/export_swf_command.h"

#include "../export_test_project.h"
#include "core/imaging/act_palette.h"
#include "export/play_buttons.h"
#include "export/widgets/export_swf_dialog.h"
#include "objects/s_button.h"
#include "objects/shap.h"
#include "platform/profile.h"
#include "support/damaged_block.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "swf/swf_playbar_frames.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <fstream>
#include <functional>
#include <map>

namespace kv {
namespace {

namespace fs = std::filesystem;

// The command on a small recorded project; the user's part in the options
// dialog is played by `inDialog`, the browser by a recorder of the pages.
class ExportSwfCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        act_palette_select("windows");
        project = std::make_unique<kvtest::SyntheticProject>(160, 120, kvtest::paletteColours());
        project->addRandomFrames(30, 3);
        glimpser& doc = *project->doc;
        fs::create_directories(dir / "demo");
        doc.folder = (dir / "demo").string();
        doc.name = "demo";
        previousOpener = SetSwfPageOpener([this](const fs::path& page) {
            opened.push_back(page);
            return true;
        });
    }
    void TearDown() override { SetSwfPageOpener(previousOpener); }

    SwfExportRun runCommand(std::function<void(CExportSWFDlg&)> inDialog)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CExportSWFDlg*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            inDialog(*dialog);
        });
        poll.start(5);
        // Bound to this call: a run that ends sooner leaves no timer behind
        // for a later test.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a dialog did not end";
                w->close();
            }
        });
        deadline.start(20000);
        SwfExportRun run = ExportSwfFromDialog(nullptr, project->doc.get());
        EXPECT_TRUE(seen);
        return run;
    }

    kvtest::ScopedTestObjects objects;
    kvtest::ScopedProfile settings;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::TempDir dir;
    std::unique_ptr<kvtest::SyntheticProject> project;
    std::vector<fs::path> opened;
    SwfPageOpener previousOpener;
};

// Stop actions of each frame of the movie.
std::vector<int> stopsPerFrame(const kvtest::SwfFile& swf)
{
    std::vector<int> out;
    for (const auto& frame : swf.frames()) {
        int n = 0;
        for (const auto* t : frame)
            if (const auto* a = t->as<kvtest::SwfDoAction>();
                a && a->actions.size() == 1 && a->actions[0].code == 0x07)
                ++n;
        out.push_back(n);
    }
    return out;
}

TEST_F(ExportSwfCommandTest, OkExportsWithTheChosenOptionsAndOpensThePage)
{
    // A button that plays the movie, reached as the program reaches buttons.
    SEvent play;
    play.kind = EVENT_PLAY;
    auto button = std::make_unique<SButton>(1000, 2000);
    button->actions.events.push_back(play.Clone());
    kvtest::testObjects(*project->doc).shapes.AddLast(std::move(button));
    SetPlayButtonAccess(
        { .buttonActions = [](const Shap& b) { return &static_cast<const SButton&>(b).actions.events; },
            .groupMembers = {} });

    const SwfExportRun run = runCommand([](CExportSWFDlg& d) {
        d.findChild<QRadioButton*>("sound_low")->click();
        d.findChild<QCheckBox*>("smooth")->setChecked(false);
        d.findChild<QCheckBox*>("auto_stop")->setChecked(true);
        d.findChild<QCheckBox*>("compress")->setChecked(true);
        d.findChild<QPushButton*>("ok")->click();
    });
    SetPlayButtonAccess({});

    ASSERT_TRUE(run.result.ok()) << run.result.error;
    const fs::path movie = dir / "demo" / "demo.swf";
    EXPECT_EQ(opened, std::vector<fs::path> { dir / "demo" / "demo.html" });
    const kvtest::SwfFile swf = kvtest::readSwfFile(movie.string());
    ASSERT_TRUE(swf.ok()) << swf.problems.front();
    EXPECT_EQ(std::string(swf.header.signature), "CWS");
    // The play button's time and the end stop the movie; nothing else does.
    // (A play bar puts its own frames before the recording's.)
    const bool bar = project->doc->control_bar_style != 0;
    std::vector<int> want(GotoFrameTarget(30, bar), 0);
    want[GotoFrameTarget(10, bar)] = want[GotoFrameTarget(29, bar)] = 1;
    EXPECT_EQ(stopsPerFrame(swf), want);
    // The dialog's choices went to the profile and the job; the project keeps
    // only its sound quality, and the stop flags went only to the export's copy.
    EXPECT_EQ(project->doc->sound_quality_low, 1);
    EXPECT_EQ(project->doc->smooth_mouse_track, 1);
    EXPECT_EQ(profile().GetProfileInt("config", "swf_smooth", -1), 0);
    EXPECT_TRUE(project->doc->stop_flags.empty());
    EXPECT_EQ(profile().GetProfileInt("config", "swf_auto", -1), 1);
    EXPECT_TRUE(services.boxTexts().empty()) << services.boxTexts().front();
}

// The movie of a project with a damaged block is written and its page
// opened, and the user is told how many frames show the picture before.
TEST_F(ExportSwfCommandTest, DamagedFramesAreNamedWhenTheMovieIsWritten)
{
    kvtest::damagePackedStream(project->doc->frames[4]->data[0]);
    const SwfExportRun run = runCommand([](CExportSWFDlg& d) { d.findChild<QPushButton*>("ok")->click(); });
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_TRUE(kvtest::readSwfFile((dir / "demo" / "demo.swf").string()).ok());
    EXPECT_EQ(opened, std::vector<fs::path> { dir / "demo" / "demo.html" });
    EXPECT_EQ(services.boxTexts(),
        std::vector<std::string> { "There are some errors in the file. Part of the data might be lost.\n"
                                   "Damaged frames, which show the picture before them: 1" });
}

TEST_F(ExportSwfCommandTest, CancelInTheDialogExportsNothing)
{
    const SwfExportRun run = runCommand([](CExportSWFDlg& d) {
        d.findChild<QRadioButton*>("sound_low")->click();
        d.findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_EQ(run.result.status, ExportStatus::Cancelled);
    EXPECT_TRUE(run.page.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(fs::is_empty(dir / "demo"));
    EXPECT_EQ(project->doc->sound_quality_low, 0);
    EXPECT_EQ(profile().GetProfileInt("config", "swf_quality", -1), -1);
}

// The page, the script and the player's folder beside the movie are written
// with it: when any of them, or the movie, is there already the export asks
// once, listing those that are, and No writes nothing (the dialog stays open
// for another name). The player's folder counts only where it is not the
// program's player as it is (a folder of the same name with the user's own
// files here); the export replaces it whole.
TEST_F(ExportSwfCommandTest, TheFilesThereAlreadyAreReplacedAfterOneQuestion)
{
    const fs::path movie = dir / "demo" / "demo.swf";
    const fs::path player = dir / "demo" / "ruffle";
    const auto firstLine = [](const fs::path& file) {
        std::ifstream in(file);
        std::string first;
        std::getline(in, first);
        return first;
    };
    for (const bool movieThere : { false, true })
        for (const int answer : { IDNO, IDYES }) {
            SCOPED_TRACE(testing::Message() << "movie there " << movieThere << ", answer " << answer);
            fs::remove_all(dir / "demo");
            fs::create_directories(player);
            if (movieThere)
                std::ofstream(movie) << "last movie";
            std::ofstream(dir / "demo" / "demo.html") << "another page";
            std::ofstream(player / "notes.txt") << "the user's notes";
            // A folder of the user's at the name of the movie's parts.
            const fs::path parts = dir / "demo" / "demo_parts";
            fs::create_directories(parts / "drafts");
            std::ofstream(parts / "a.txt") << std::string(1500000, 'a');
            std::ofstream(parts / "drafts" / "b.txt") << std::string(600000, 'b');
            const size_t before = services.boxes().size();
            services.queueAnswer(answer);
            const SwfExportRun run = runCommand([](CExportSWFDlg& d) {
                d.findChild<QPushButton*>("ok")->click();
                if (d.isVisible())
                    d.findChild<QPushButton*>("cancel")->click();
            });
            ASSERT_EQ(services.boxes().size(), before + 1);
            const std::string question = services.boxTexts().back();
            EXPECT_NE(question.find((dir / "demo" / "demo.html").string()), std::string::npos) << question;
            // Each folder says that it is one, and what goes with it.
            EXPECT_NE(
                question.find("the folder " + player.string() + " with 1 file, 1 kB"), std::string::npos)
                << question;
            EXPECT_NE(question.find("the folder " + parts.string() + " with 2 files and 1 folder, 2.1 MB"),
                std::string::npos)
                << question;
            EXPECT_EQ(question.find(movie.string()) != std::string::npos, movieThere) << question;
            EXPECT_EQ(question.find("demo.js"), std::string::npos) << "only the files that are there";
            EXPECT_EQ(services.boxes().back().style, unsigned(MB_YESNO));
            if (answer == IDNO) {
                EXPECT_EQ(run.result.status, ExportStatus::Cancelled);
                EXPECT_EQ(firstLine(movie), movieThere ? "last movie" : "");
                EXPECT_EQ(firstLine(dir / "demo" / "demo.html"), "another page");
                EXPECT_TRUE(fs::exists(player / "notes.txt"));
                EXPECT_TRUE(fs::exists(parts / "drafts" / "b.txt"));
            } else {
                ASSERT_TRUE(run.result.ok()) << run.result.error;
                EXPECT_TRUE(kvtest::readSwfFile(movie.string()).ok());
                EXPECT_EQ(opened.back(), dir / "demo" / "demo.html");
                EXPECT_TRUE(fs::exists(dir / "demo" / "demo.js"));
                EXPECT_TRUE(fs::exists(player / "ruffle.js"));
            }
        }
}

// A page that cannot be made leaves the movie complete, none of the page's
// own files, and a message that says so.
TEST_F(ExportSwfCommandTest, AMovieWithoutItsPageIsReportedAsSuch)
{
    kvtest::TempDir programFolder; // the player and the play bar, but no page template
    fs::copy(services.GetProgramFolder() / "ruffle", programFolder / "ruffle", fs::copy_options::recursive);
    fs::copy(services.GetProgramFolder() / "playbar2.swf", programFolder / "playbar2.swf");
    kvtest::FakeAppServices noTemplate(programFolder.path());
    kvtest::ScopedAppServices installedNoTemplate { noTemplate };
    const SwfExportRun run = runCommand([](CExportSWFDlg& d) { d.findChild<QPushButton*>("ok")->click(); });
    EXPECT_TRUE(run.page.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(kvtest::readSwfFile((dir / "demo" / "demo.swf").string()).ok());
    EXPECT_FALSE(fs::exists(dir / "demo" / "demo.html"));
    EXPECT_FALSE(fs::exists(dir / "demo" / "demo.js"));
    ASSERT_EQ(noTemplate.boxTexts().size(), 1u);
    EXPECT_NE(noTemplate.boxTexts()[0].find(
                  "The movie " + (dir / "demo" / "demo.swf").string() + " was written without its page."),
        std::string::npos)
        << noTemplate.boxTexts()[0];
}

// The play bar the project asks for comes from the program folder; without
// it the export fails before it writes anything, and the box names the file
// and the reason.
TEST_F(ExportSwfCommandTest, APlayBarFileMissingFromTheProgramFolderIsReportedAndNothingIsWritten)
{
    kvtest::TempDir programFolder; // the player and the page template, but no play bar
    fs::copy(services.GetProgramFolder() / "ruffle", programFolder / "ruffle", fs::copy_options::recursive);
    fs::copy(services.GetProgramFolder() / "preview.htm", programFolder / "preview.htm");
    kvtest::FakeAppServices noBar(programFolder.path());
    kvtest::ScopedAppServices installedNoBar { noBar };
    ASSERT_EQ(project->doc->control_bar_style, 2);
    const SwfExportRun run = runCommand([](CExportSWFDlg& d) { d.findChild<QPushButton*>("ok")->click(); });
    EXPECT_EQ(run.result.status, ExportStatus::Failed);
    EXPECT_TRUE(run.page.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(fs::is_empty(dir / "demo")) << "no movie, no page, no player";
    ASSERT_EQ(noBar.boxTexts().size(), 1u);
    const std::string text = noBar.boxTexts()[0];
    EXPECT_NE(text.find("play bar"), std::string::npos) << text;
    EXPECT_NE(text.find((programFolder / "playbar2.swf").string()), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

TEST_F(ExportSwfCommandTest, APageTheBrowserCannotOpenIsReported)
{
    SetSwfPageOpener([](const fs::path&) { return false; });
    const SwfExportRun run = runCommand([](CExportSWFDlg& d) { d.findChild<QPushButton*>("ok")->click(); });
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    ASSERT_EQ(services.boxTexts().size(), 1u);
    EXPECT_NE(services.boxTexts()[0].find((dir / "demo" / "demo.html").string()), std::string::npos);
}

TEST_F(ExportSwfCommandTest, WithoutThePagePlayerTheExportAsksFirstAndWritesNoPage)
{
    for (const int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        kvtest::TempDir bareProgramFolder; // a build made without the player
        fs::copy(services.GetProgramFolder() / "playbar2.swf", bareProgramFolder / "playbar2.swf");
        kvtest::FakeAppServices bare(bareProgramFolder.path());
        kvtest::ScopedAppServices installedBare { bare };
        bare.queueAnswer(answer);
        const SwfExportRun run
            = runCommand([](CExportSWFDlg& d) { d.findChild<QPushButton*>("ok")->click(); });
        ASSERT_EQ(bare.boxes().size(), 1u) << "one notice, before the export, and nothing after";
        EXPECT_EQ(bare.boxes()[0].style, unsigned(MB_YESNO));
        EXPECT_NE(bare.boxTexts()[0].find("without its page"), std::string::npos);
        EXPECT_TRUE(run.page.empty());
        EXPECT_TRUE(opened.empty());
        EXPECT_FALSE(fs::exists(dir / "demo" / "demo.html"));
        EXPECT_FALSE(fs::exists(dir / "demo" / "ruffle"));
        if (answer == IDNO) {
            EXPECT_EQ(run.result.status, ExportStatus::Cancelled);
            EXPECT_FALSE(fs::exists(dir / "demo" / "demo.swf"));
        } else {
            EXPECT_TRUE(run.result.ok()) << run.result.error;
            EXPECT_TRUE(kvtest::readSwfFile((dir / "demo" / "demo.swf").string()).ok());
        }
    }
}

} // namespace
} // namespace kv
