/*
 * Drives the portfolio dialog without showing it: recordings are saved into a temporary portfolio,
 * the dialog is opened on it, and its methods are called directly. The two steps that would leave
 * the program, asking the user and opening a page, are replaced by callbacks that note what they
 * were given. The tests then look at the list, the result code, the chosen path and the folders on
 * disk.
 */
#include "platform/app_services.h"
#include "shell/portfolio/portfolio.h"
#include "shell/widgets/portfolio/portfolio_dlg.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/view_test_recording.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

class PortfolioDlgTest : public ::testing::Test {
protected:
    PortfolioDlgTest()
        : services(program.path())
        , installed(services)
    {
        // Qt requires the application object before the first widget is made, and Open() builds
        // one.
        kvtest::widgetTestApp();
    }
    void Record(const std::string& name, int frames = 3)
    {
        kvtest::SyntheticOptions options;
        options.frames = frames;
        auto recording = kvtest::syntheticRecording(options);
        recording->folder = (folder / name).string();
        recording->name = name;
        fs::create_directories(recording->folder);
        // A failed ASSERT here leaves only Record, not the calling test; the test goes on and
        // fails again where it misses the recording.
        ASSERT_TRUE(recording->save());
        ASSERT_TRUE(fs::exists(PortfolioProjectPath(folder, name)));
    }
    std::unique_ptr<CEduDlg3> Open()
    {
        auto dlg = std::make_unique<CEduDlg3>(folder, program.path());
        // The callbacks use the fixture, so a dialog must not outlive it. answer is read when the
        // question is asked, which lets a test change it between two calls on the same dialog.
        dlg->SetMessageBox([this](const std::string& text, unsigned) {
            asked.push_back(text);
            return answer;
        });
        dlg->SetOpenPage([this](const fs::path& page) {
            opened.push_back(page);
            return true;
        });
        return dlg;
    }
    // Child widgets are looked up by their Qt object names, so the dialog has to keep those names
    // for these tests to work.
    static QStringList Items(CEduDlg3& dlg)
    {
        QStringList out;
        auto* list = dlg.findChild<QListWidget*>("entries");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Declaration order is construction order: services needs program, installed needs services,
    // and folder is derived from root.
    kvtest::TempDir program;
    kvtest::TempDir root;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed;
    fs::path folder = PortfolioFolder(root.path());
    std::vector<std::string> asked;
    std::vector<fs::path> opened;
    int answer = IDYES;
};

TEST_F(PortfolioDlgTest, ListsTheRecordingsWithAPictureAndOpensTheChosenOne)
{
    // Recorded in reverse to show that the list is sorted. The folder without a project file is
    // left out of it.
    Record("Lesson 2");
    Record("Lesson 1");
    fs::create_directories(folder / "no project");
    auto dlg = Open();
    EXPECT_EQ(Items(*dlg), (QStringList { "Lesson 1", "Lesson 2" }));
    // No row has been chosen yet, so the picture belongs to the entry that is selected when the
    // dialog opens.
    const QPixmap picture = dlg->findChild<QLabel*>("thumbnail")->pixmap();
    EXPECT_FALSE(picture.isNull());
    dlg->findChild<QListWidget*>("entries")->setCurrentRow(1);
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->chosenProject(), PortfolioProjectPath(folder, "Lesson 2"));
}

// A name that would read as another shows its direction control as a code;
// the entry chosen, asked about and deleted is the exact one.
TEST_F(PortfolioDlgTest, ShowsANameAsItReadsAndActsOnTheExactEntry)
{
    // U+202E makes the text after it run from right to left, so the name would look like
    // "lessonpdf". The escape takes exactly four hex digits, so the f that follows is part of the
    // name.
    const std::string name = "lesson\u202Efdp";
    Record(name);
    auto dlg = Open();
    EXPECT_EQ(Items(*dlg), (QStringList { "lesson\\u202Efdp" }));
    dlg->accept();
    EXPECT_EQ(dlg->chosenProject(), PortfolioProjectPath(folder, name));

    dlg = Open();
    dlg->OnDelete();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("\"lesson\\u202Efdp\""), std::string::npos) << asked[0];
    EXPECT_FALSE(fs::exists(folder / name));
}

TEST_F(PortfolioDlgTest, SaysHowRecordingsGetIntoThePortfolio)
{
    const auto dlg = Open();
    const auto* hint = dlg->findChild<QLabel*>("entriesHint");
    ASSERT_NE(hint, nullptr);
    // isVisibleTo asks whether the label would be visible if the dialog were. The dialog is never
    // shown, so isVisible would be false in any case.
    EXPECT_TRUE(hint->isVisibleTo(dlg.get()));
    EXPECT_EQ(hint->text().toStdString(),
        "Projects made in the folder \"" + folder.string()
            + "\" are listed here: in File > New..., choose that folder as the project directory.");
}

TEST_F(PortfolioDlgTest, DeleteAsksFirstAndTheLastDeletionDisablesOkAndDelete)
{
    Record("Only");
    auto dlg = Open();
    answer = IDNO;
    dlg->OnDelete();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Only"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "Only"));
    answer = IDYES;
    dlg->OnDelete();
    EXPECT_FALSE(fs::exists(folder / "Only"));
    EXPECT_TRUE(Items(*dlg).isEmpty());
    EXPECT_FALSE(dlg->findChild<QPushButton*>("ok")->isEnabled());
    EXPECT_FALSE(dlg->findChild<QPushButton*>("delete")->isEnabled());
    // The disabled button does not stop a direct call, so accept() itself must refuse when there
    // is no entry to choose.
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
}

TEST_F(PortfolioDlgTest, ReviewOpensThePageOnlyWhenItWasBuilt)
{
    Record("Lesson");
    auto dlg = Open();
    dlg->OnReview();
    // A page that could not be built leads to one message and is not opened.
    EXPECT_EQ(asked.size(), 1u) << "the program folder has no templates";
    EXPECT_TRUE(opened.empty());

    std::ofstream(program.path() / "content.html") << "<p>$(title)</p>";
    std::ofstream(program.path() / "review.html") << "<body>$(content)</body>";
    auto again = Open();
    again->OnReview();
    ASSERT_EQ(opened, std::vector<fs::path> { folder / kPortfolioPage });
    // Looking at the page is not choosing a recording, so the dialog's result stays Rejected.
    EXPECT_EQ(again->result(), QDialog::Rejected);
}

} // namespace
} // namespace kv
