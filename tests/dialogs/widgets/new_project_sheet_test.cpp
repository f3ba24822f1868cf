// The wizard's first page on the offscreen platform: the project folder
// follows the name and the root, the root is remembered, and Next refuses an
// empty name and asks before using an existing folder.
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/new_project/new_project_sheet.h"
#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

class NewProjectPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        m_previousBox = SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned style) {
            return services.ShowMainMessageBox(text, style);
        });
        m_previousPicker
            = SetFolderPickerFunction([this](QWidget*, const QString&, const std::string& start) {
                  pickerStarts.push_back(start);
                  return picked;
              });
        WriteSetting(setting::default_project_dir, dir.path().string());
    }
    void TearDown() override
    {
        SetMessageBoxFunction(m_previousBox);
        SetFolderPickerFunction(m_previousPicker);
    }

    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    CaptureSetup setup;
    std::string picked;
    std::vector<std::string> pickerStarts;

private:
    MessageBoxFunction m_previousBox;
    FolderPickerFunction m_previousPicker;
};

TEST_F(NewProjectPage, TheFolderFollowsEveryKeystrokeAndTheChosenRoot)
{
    const std::string root = dir.path().string();
    {
        CNewProjectPage page(setup);
        page.initializePage();
        EXPECT_EQ(ReadSetting(setting::default_dir), root);
        EXPECT_EQ(page.folderEdit()->text().toStdString(), root + "/");
        page.nameEdit()->setText(QStringLiteral("de"));
        EXPECT_EQ(page.folderEdit()->text().toStdString(), root + "/de");
        page.nameEdit()->setText(QStringLiteral("demo"));
        EXPECT_EQ(page.folderEdit()->text().toStdString(), root + "/demo");

        picked = (dir.path() / "work").string();
        page.browseButton()->click();
        // The browser starts in the root, which is there; the project's own
        // folder is not made yet.
        EXPECT_EQ(pickerStarts, (std::vector<std::string> { root }));
        EXPECT_EQ(page.folderEdit()->text().toStdString(), picked + "/demo");
        EXPECT_EQ(ReadSetting(setting::default_dir), picked);
        // A cancelled picker keeps the root.
        const std::string chosen = picked;
        picked.clear();
        page.browseButton()->click();
        EXPECT_EQ(page.rootFolder(), chosen);
    }
    // The root is remembered for the next wizard, finished or not.
    EXPECT_EQ(ReadSetting(setting::default_project_dir, ""), (dir.path() / "work").string());
}

// A root whose name is not UTF-8 is read and remembered byte for byte, also
// across a restart.
TEST_F(NewProjectPage, ARootNamedInBytesThatAreNotUtf8IsKeptExactly)
{
    const std::string root = (dir.path() / "caf\xe9").string();
    std::filesystem::create_directory(root);
    WriteFileNameSetting(setting::default_project_dir, root);
    {
        CNewProjectPage page(setup);
        page.initializePage();
        EXPECT_EQ(page.rootFolder(), root);
        page.nameEdit()->setText(QStringLiteral("demo"));
        EXPECT_TRUE(page.validatePage());
        EXPECT_EQ(setup.projectFolder, root + "/demo");
        picked = (dir.path() / "caf\xe9" / "na\xefve").string();
        page.browseButton()->click();
        EXPECT_EQ(pickerStarts, (std::vector<std::string> { root }));
    }
    Profile restarted(profile.profile().fileName());
    Profile* const previous = setProfile(&restarted);
    EXPECT_EQ(ReadFileNameSetting(setting::default_project_dir, ""), picked);
    EXPECT_EQ(ReadFileNameSetting(setting::default_dir, ""), picked);
    setProfile(previous);
}

TEST_F(NewProjectPage, NextRefusesAnEmptyNameAndAsksBeforeUsingAnExistingFolder)
{
    CNewProjectPage page(setup);
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(services.boxTexts().back(), "Project name can't empty");

    std::filesystem::create_directory(dir.path() / "demo");
    std::ofstream(dir.path() / "demo" / "notes.txt") << "keep";
    page.nameEdit()->setText(QStringLiteral("demo"));
    services.queueAnswer(IDNO);
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(services.boxTexts().back(), "This file name already exists. Do you want to overwrite it?");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "demo" / "notes.txt"));
    services.queueAnswer(IDYES);
    EXPECT_TRUE(page.validatePage());
    EXPECT_EQ(setup.projectName, "demo");
    EXPECT_EQ(setup.projectFolder, (dir.path() / "demo").string());

    // A new folder is only tried: nothing is left behind.
    page.nameEdit()->setText(QStringLiteral("fresh"));
    const size_t boxes = services.boxTexts().size();
    EXPECT_TRUE(page.validatePage());
    EXPECT_EQ(services.boxTexts().size(), boxes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fresh"));
    page.nameEdit()->setText(QStringLiteral("../elsewhere"));
    EXPECT_FALSE(page.validatePage());
}

// A remembered root where no folder can be made keeps the wizard on this
// page, saying why, until the user picks a root that works.
TEST_F(NewProjectPage, NextStaysOnThePageWhileTheFolderCannotBeMade)
{
    std::ofstream(dir.path() / "a file") << "not a folder";
    const std::filesystem::path unusable = dir.path() / "a file" / "root";
    WriteSetting(setting::default_project_dir, unusable.string());
    CNewProjectPage page(setup);
    page.initializePage();
    page.nameEdit()->setText(QStringLiteral("demo"));
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(services.boxTexts().back(), (unusable / "demo").string() + "\nNot a directory");
    EXPECT_TRUE(setup.projectFolder.empty());

    picked = (dir.path() / "work").string();
    page.browseButton()->click();
    EXPECT_TRUE(page.validatePage());
    EXPECT_EQ(setup.projectFolder, (dir.path() / "work" / "demo").string());
}

} // namespace
} // namespace kv
