/*
 * Runs the GIF and AVI export commands on a small synthetic project, from the dialog to the
 * written file, and tests the dialogs for the palette and the compressor by themselves. The
 * commands block in a modal dialog, so a test first hands inDialog() the user's part and only then
 * calls the command. Files that would be opened afterwards are collected in a list, and message
 * boxes are recorded by the fake services. The current palette is shared by the whole program and
 * is set again before each test.
 */
#include "export/widgets/export_video_commands.h"

#include "../export_test_project.h"
#include "core/imaging/act_palette.h"
#include "export/avi/avi_export_settings.h"
#include "export/avi/codec_catalog.h"
#include "export/export_options.h"
#include "export/html_page.h"
#include "export/names_beside_movie.h"
#include "export/widgets/color_table_dialog.h"
#include "export/widgets/export_avi_dialog.h"
#include "export/widgets/export_gif_dialog.h"
#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace kv {
namespace {

namespace fs = std::filesystem;

// The opener is program-wide and its replacement points into this fixture, so TearDown has to put
// the previous one back before the fixture is destroyed.
class ExportVideoCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        act_palette_select("windows");
        project = std::make_unique<kvtest::SyntheticProject>(40, 30, kvtest::paletteColours());
        project->addRandomFrames(5, 7);
        project->doc->folder = dir.path().string();
        project->doc->name = "demo";
        // Records the path and opens nothing. The opener that was there before is kept for
        // TearDown.
        previous = SetExportedFileOpener([this](const fs::path& file) {
            opened.push_back(file);
            return true;
        });
    }
    void TearDown() override { SetExportedFileOpener(previous); }

    // Plays the user's part in the next modal dialog of type D.
    template <typename D> void inDialog(std::function<void(D&)> act)
    {
        // Call this before the command: the command does not return while its dialog is up, and
        // the timer fires inside the dialog's own event loop. Both act and the timer pointer are
        // captured by value because this function has returned by then.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            // With no modal dialog, or one of another type, the cast gives null and the timer
            // simply tries again 5 ms later.
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
                // Stopped before act runs, because act may process events itself and the timer
                // would then start it a second time. The timer is deleted later, not here, as this
                // code is running from its own signal.
                poll->stop();
                poll->deleteLater();
                act(*d);
                // A failed assertion in act leaves the dialog up: closed,
                // so that the test ends instead of waiting in it.
                if (d->isVisible())
                    d->reject();
            }
        });
        poll->start(5);
    }

    kvtest::ScopedTestObjects objects;
    kvtest::ScopedProfile settings;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::TempDir dir;
    std::unique_ptr<kvtest::SyntheticProject> project;
    std::vector<fs::path> opened;
    ExportedFileOpener previous;
};

TEST_F(ExportVideoCommandsTest, GifCommandWritesTheGifAndOpensItsPage)
{
    // Accepted unchanged, so the name comes from the project: demo.gif in its folder.
    inDialog<CExportGifDlg>([](CExportGifDlg& d) { d.accept(); });
    const VideoExportRun run = ExportGifFromDialog(nullptr, project->doc.get());
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_TRUE(fs::exists(dir / "demo.gif"));
    // What opens is the page, not the GIF, and it opens once.
    ASSERT_EQ(opened, (std::vector<fs::path> { dir / "demo_gif.html" }));
    std::ifstream page(dir / "demo_gif.html");
    std::stringstream text;
    text << page.rdbuf();
    EXPECT_NE(text.str().find("demo.gif"), std::string::npos);
    EXPECT_TRUE(services.boxTexts().empty());
}

// The GIF's page has a name of its own: the movie's page beside it stays. A
// GIF and page that are there already are replaced only when the user lets
// them be, asked once.
TEST_F(ExportVideoCommandsTest, TheGifPageKeepsTheMoviesPageAndReplacesOnlyWhenAllowed)
{
    // Gives an empty string for a file that cannot be opened, so comparing with the expected text
    // also shows that the file exists.
    const auto text = [](const fs::path& file) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    std::ofstream(dir / "demo.html") << "the movie's page";
    inDialog<CExportGifDlg>([](CExportGifDlg& d) { d.accept(); });
    ASSERT_TRUE(ExportGifFromDialog(nullptr, project->doc.get()).result.ok());
    EXPECT_EQ(text(dir / "demo.html"), "the movie's page");
    EXPECT_EQ(opened, (std::vector<fs::path> { dir / "demo_gif.html" }));
    // The text after << is evaluated only when the check fails, that is when there is a box, so
    // front() never meets an empty list.
    EXPECT_TRUE(services.boxTexts().empty()) << services.boxTexts().front();

    // The GIF and its page are both there now: one question names both.
    for (const int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        // Known text in the page tells the outcomes apart: after No it must still be there, after
        // Yes the page must name the GIF.
        std::ofstream(dir / "demo_gif.html") << "kept";
        const size_t before = services.boxes().size();
        services.queueAnswer(answer);
        // After No the dialog stays open, and the command returns only once it is closed.
        // Rejecting it here is what gives the status Cancelled.
        inDialog<CExportGifDlg>([](CExportGifDlg& d) {
            d.accept();
            if (d.isVisible())
                d.reject();
        });
        const VideoExportRun run = ExportGifFromDialog(nullptr, project->doc.get());
        ASSERT_EQ(services.boxes().size(), before + 1);
        const std::string question = services.boxTexts().back();
        EXPECT_NE(question.find((dir / "demo_gif.html").string()), std::string::npos) << question;
        EXPECT_NE(question.find((dir / "demo.gif").string()), std::string::npos) << question;
        // The movie's page is not touched, so the question must not name it.
        EXPECT_EQ(question.find((dir / "demo.html").string()), std::string::npos) << question;
        EXPECT_EQ(services.boxes().back().style, unsigned(MB_YESNO));
        if (answer == IDNO) {
            EXPECT_EQ(run.result.status, ExportStatus::Cancelled);
            EXPECT_EQ(text(dir / "demo_gif.html"), "kept");
        } else {
            EXPECT_TRUE(run.result.ok()) << run.result.error;
            EXPECT_NE(text(dir / "demo_gif.html").find("demo.gif"), std::string::npos);
        }
    }
    EXPECT_EQ(text(dir / "demo.html"), "the movie's page");
}

// A GIF whose name leaves no room for its page's longer name is never
// written without it: OK says so and offers a shorter name, under which the
// GIF and its page are written together.
TEST_F(ExportVideoCommandsTest, AGifNameTooLongForItsPageIsShortenedBeforeTheExport)
{
    // With a limit of 255, the GIF gets 251 letters and fits exactly, but its page adds
    // "_gif.html", nine characters, and would need 260. The name offered has 246 letters: 255 for
    // the page and 250 for the GIF.
    const size_t longest = LongestFileName(dir.path());
    const fs::path gif = dir / (std::string(longest - 4, 'g') + ".gif");
    const fs::path shorter = dir / (std::string(longest - 9, 'g') + ".gif");
    std::vector<std::string> shown;
    inDialog<CExportGifDlg>([&](CExportGifDlg& d) {
        auto* file = d.findChild<QLineEdit*>("file");
        file->setText(QString::fromStdString(gif.string()));
        d.accept();
        // A failed assertion leaves only this lambda, not the test; inDialog then closes the
        // dialog, so the command still returns.
        ASSERT_TRUE(d.isVisible());
        shown.push_back(file->text().toStdString());
        // The field now holds the shorter name, so this second OK goes through.
        d.accept();
    });
    const VideoExportRun run = ExportGifFromDialog(nullptr, project->doc.get());
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_EQ(shown, std::vector<std::string> { shorter.string() });
    ASSERT_EQ(services.boxTexts().size(), 1u);
    const std::string told = services.boxTexts()[0];
    EXPECT_NE(told.find(GifPagePath(gif).string()), std::string::npos) << told;
    EXPECT_NE(told.find(shorter.filename().string()), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_TRUE(fs::exists(shorter));
    EXPECT_EQ(opened, std::vector<fs::path> { GifPagePath(shorter) });
}

TEST_F(ExportVideoCommandsTest, FailedExportsSayWhyAndOpenNothing)
{
    // The run functions are called directly, so the checks a dialog makes on OK do not come into
    // play. The GIF fails on its missing folder and the AVI on an encoder that does not exist.
    GifExportOptions gif;
    gif.outputPath = dir / "missing" / "demo.gif";
    EXPECT_EQ(RunGifExport(nullptr, *project->doc, gif).result.status, ExportStatus::Failed);
    AviExportOptions avi;
    avi.compressor.encoder = "no-such-encoder";
    avi.outputPath = dir / "demo.avi";
    EXPECT_EQ(RunAviExport(nullptr, *project->doc, avi).result.status, ExportStatus::Failed);
    EXPECT_EQ(services.boxTexts().size(), 2u);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(dir / "missing" / "demo.html"));
    EXPECT_FALSE(fs::exists(dir / "demo.avi"));
}

// The page template comes from the program folder; without it the GIF stays
// written, gets no page, and the box says both and why.
TEST_F(ExportVideoCommandsTest, AGifWithoutItsPageTemplateIsReportedAsWrittenWithoutItsPage)
{
    // These three replace the fixture's services within this test. The folder is declared first so
    // that it outlives the services that use its path, and boxes must be read from noTemplate, not
    // from services.
    kvtest::TempDir programFolder; // no page template
    kvtest::FakeAppServices noTemplate(programFolder.path());
    kvtest::ScopedAppServices installedNoTemplate { noTemplate };
    GifExportOptions gif;
    gif.outputPath = dir / "demo.gif";
    const VideoExportRun run = RunGifExport(nullptr, *project->doc, gif);
    // A missing page does not turn the export into a failure: the result stays ok, and only the
    // box tells of it.
    EXPECT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_TRUE(fs::exists(dir / "demo.gif"));
    EXPECT_FALSE(fs::exists(dir / "demo_gif.html"));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(noTemplate.boxTexts().size(), 1u);
    const std::string text = noTemplate.boxTexts()[0];
    EXPECT_NE(text.find("The movie " + (dir / "demo.gif").string() + " was written without its page."),
        std::string::npos)
        << text;
    EXPECT_NE(text.find((programFolder / "preview_gif.htm").string()), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

// The dialog comes before the compressor list, which a worker makes behind
// it the first time; the list then fills the box with the stored choice.
TEST_F(ExportVideoCommandsTest, AviCommandStoresTheChoicesAndOpensTheFile)
{
    WriteSetting(setting::avi_quality, 150);
    // Asked before the command starts. An earlier test in the same process may already have had
    // the list made, and then the box need not start out empty.
    const bool madeBefore = CompressorListReady();
    inDialog<CExportAviDlg>([madeBefore](CExportAviDlg& d) {
        EXPECT_EQ(d.findChild<QSpinBox*>("quality")->value(), 100); // clamped
        auto* box = d.findChild<QComboBox*>("compressor");
        if (!madeBefore) {
            EXPECT_EQ(box->count(), 0) << "the dialog waited for the list";
            EXPECT_FALSE(box->isEnabled());
        }
        // Seconds on a quiet machine; the limit only guards against a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(8);
        // This runs inside the timer's handler, so the dialog's event loop is held up until it
        // returns. Processing events here lets the finished list reach the box; the short sleep
        // keeps the wait from taking a whole processor.
        while (box->count() == 0 && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(box->count(), int(CompressorList().size()));
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->currentIndex(), 0);
        // Without a name, findChild returns the first check box it finds. Its state is what
        // avi_cursor stores, hence the 0 expected below.
        d.findChild<QCheckBox*>()->setChecked(false);
        d.accept();
    });
    const VideoExportRun run = ExportAviFromDialog(nullptr, project->doc.get());
    ASSERT_TRUE(run.result.ok()) << run.result.error;
    EXPECT_EQ(opened, (std::vector<fs::path> { dir / "demo.avi" }));
    // The 150 stored at the start was shown as 100, and OK writes the limited value back.
    EXPECT_EQ(ReadSetting(setting::avi_quality), 100);
    EXPECT_EQ(ReadSetting(setting::avi_sel), 0);
    EXPECT_EQ(ReadSetting(setting::avi_cursor), 0);
}

TEST_F(ExportVideoCommandsTest, AviDialogWithoutACompressorStaysOpen)
{
    CompressorItem only;
    // One compressor is offered, but the -1 selects none. OK is therefore refused and "about"
    // stays disabled until an entry is picked.
    CExportAviDlg dialog(*project->doc, { only }, AviExportOptions {}, -1);
    dialog.findChild<QLineEdit*>("file")->setText(QString::fromStdString((dir / "x.avi").string()));
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("about")->isEnabled());
    // Nothing but the selection changes between the two calls of accept(), so the missing
    // compressor was what held the dialog open.
    dialog.findChild<QComboBox*>("compressor")->setCurrentIndex(0);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ExportVideoCommandsTest, GifPaletteChoiceActsAtOnceEvenWhenCancelled)
{
    // Unlike the SWF dialog, which keeps the colours in its options, this one changes the
    // program's current palette, and cancelling does not undo that.
    CExportGifDlg dialog(*project->doc);
    int edits = 0;
    // Counts the calls in place of an editor and changes no colours, so the palette chosen before
    // "custom" must still be current at the end.
    dialog.editCustomPalette = [&](QWidget*) { ++edits; };
    dialog.OnPaletteChange(5);
    EXPECT_EQ(act_palette_current(), builtin_palette_mac());
    EXPECT_EQ(ReadSetting(setting::gif_pal), 5);
    dialog.OnPaletteChange(kCustomPalette);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(ReadSetting(setting::gif_pal), kCustomPalette);
    dialog.reject();
    EXPECT_EQ(act_palette_current(), builtin_palette_mac());
}

TEST_F(ExportVideoCommandsTest, ColourTableEditsTheCurrentPaletteAtOnce)
{
    CColorTableDlg dialog;
    // Answers with a fixed colour, so that no colour dialog opens and waits for a user.
    dialog.chooseColour = [](QWidget*, QColor) { return QColor(1, 2, 3); };
    dialog.show();
    // Lets the events caused by show() be handled before the positions of the swatches are read.
    QApplication::processEvents();
    const SwatchGrid& g = dialog.grid();
    ASSERT_EQ(g.cell(), 18);
    // A click between swatches selects none and opens no colour dialog.
    const QPoint gap = g.cellRect(0).topLeft() - QPoint(1, 1);
    EXPECT_EQ(g.hit(gap), SwatchGrid::kNone);
    const QPoint centre = g.cellRect(17).center();
    EXPECT_EQ(g.hit(centre), 17);
    // The events go to the dialog itself, at a point taken from the grid's cell. The release
    // carries no pressed buttons, since Qt reports the state after the event.
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton, {}, {});
    QApplication::sendEvent(&dialog, &press);
    QApplication::sendEvent(&dialog, &release);
    EXPECT_EQ(dialog.selection(), 17);
    dialog.reject(); // Cancel keeps the edit
    const ActPalette p = act_palette_current();
    // Each entry takes three bytes, so entry 17 starts at 17 * 3 = 51, and bytes 51 to 53 hold
    // red, green and blue of the chosen colour.
    EXPECT_EQ(p[51], 1);
    EXPECT_EQ(p[52], 2);
    EXPECT_EQ(p[53], 3);

    dialog.OnTableChange(1);
    EXPECT_EQ(act_palette_current(), builtin_palette_mac());
    dialog.OnTableChange(0);
    EXPECT_EQ(act_palette_current(), builtin_palette_windows());

    // .act round trip of 768 bytes.
    act_palette_set_entry(5, 9, 8, 7);
    dialog.chooseSaveFile = [&](QWidget*) { return QString::fromStdString((dir / "t.act").string()); };
    dialog.chooseLoadFile = dialog.chooseSaveFile;
    dialog.OnSave();
    EXPECT_EQ(fs::file_size(dir / "t.act"), 768u);
    const ActPalette saved = act_palette_current();
    // Another palette is selected in between, so a load that did nothing would leave the Mac
    // colours and fail the last check.
    act_palette_select("mac");
    dialog.OnLoad();
    EXPECT_EQ(act_palette_current(), saved);
}

} // namespace
} // namespace kv
