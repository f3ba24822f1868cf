// The save-as and split dialogs on the offscreen platform: the project folder
// they compose from the root and the name, the split's radio buttons, and
// what OK accepts.
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/save_as/project_location_dlg.h"
#include "dialogs/widgets/save_as/split_dlg.h"
#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Gives the save-as and split dialogs a temporary root folder, recorded message boxes and a
// scripted folder picker. The box and picker functions are shared, so TearDown puts the previous
// ones back before the fixture they capture goes away.
class SaveAsDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        m_previousBox = SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned style) {
            return services.ShowMainMessageBox(text, style);
        });
        m_previousPicker = SetFolderPickerFunction(
            [this](QWidget*, const QString&, const std::string&) { return picked; });
        // Has to be stored before a test builds its dialog, since CSaveAsDlg opens on this root.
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
    std::string picked;

private:
    MessageBoxFunction m_previousBox;
    FolderPickerFunction m_previousPicker;
};

TEST_F(SaveAsDialogs, ThePathIsTheRootAndTheName)
{
    const std::string root = dir.path().string();
    // A trailing slash on the root must not be doubled, so "/work/" and "/work" give the same
    // path. An empty answer from the picker counts as cancelled and leaves the root as it was.
    const struct {
        std::string chosenRoot; // through Browse; empty keeps the profile's
        std::string expected;
    } cases[] = {
        { root + "/work/", root + "/work/demo" },
        { root + "/work", root + "/work/demo" },
        { "", root + "/demo" },
    };
    for (const auto& c : cases) {
        CSaveAsDlg dialog;
        // Also shows that Browse in an earlier pass changed only that dialog: default_project_dir
        // still holds the first root.
        EXPECT_EQ(dialog.path(), root) << "opens on default_project_dir";
        picked = c.chosenRoot;
        dialog.browseButton()->click();
        dialog.nameEdit()->setText(QStringLiteral("demo"));
        EXPECT_EQ(dialog.path(), c.expected);
        EXPECT_EQ(dialog.folderEdit()->text().toStdString(), c.expected);
        EXPECT_EQ(dialog.projectName(), "demo");
    }

    // Without a stored root the documents folder is the root; an empty root
    // gives the name alone.
    WriteSetting(setting::default_project_dir, "");
    // With nothing in front of the name no slash is added, so the path is the relative "demo" and
    // not "/demo".
    CSaveAsDlg dialog;
    dialog.nameEdit()->setText(QStringLiteral("demo"));
    EXPECT_EQ(dialog.path(), "demo");
}

TEST_F(SaveAsDialogs, OkRefusesAnEmptyNameAnUnusableFolderAndAsksBeforeAnExistingOne)
{
    CSaveAsDlg dialog;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(services.boxTexts().back(), "Project name can't empty");

    // A root that is a file: no folder can be made under it.
    std::ofstream(dir / "file") << "x";
    picked = (dir / "file").string();
    dialog.browseButton()->click();
    dialog.nameEdit()->setText(QStringLiteral("demo"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // rfind() with position 0 finds the text only at the very start, so the message has to begin
    // with the refused folder. The reason that follows is not compared.
    EXPECT_EQ(services.boxTexts().back().rfind((dir / "file" / "demo").string(), 0), 0u);

    // The name field still holds "demo", so changing the root alone moves the path to the folder
    // that is created next.
    picked = dir.path().string();
    dialog.browseButton()->click();
    fs::create_directory(dir / "demo");
    // The answer has to be queued before accept(), which asks the question and uses the reply
    // before it returns.
    services.queueAnswer(IDNO);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(services.boxTexts().back(), "This file name already exists. Do you want to overwrite it?");
    services.queueAnswer(IDYES);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.path(), (dir / "demo").string());

    // A free folder is only tried, not left behind.
    CSaveAsDlg fresh;
    // This dialog takes its root from the profile, so the folder it tries is "fresh" in the
    // temporary directory.
    fresh.nameEdit()->setText(QStringLiteral("fresh"));
    fresh.accept();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

TEST_F(SaveAsDialogs, SplitRadiosChooseThePartAndWhetherTheLocationCounts)
{
    CSplitDlg dialog;
    // A new dialog starts with the latter part and Throw away, which read as former() 0 and
    // save_as() 0. The location controls are off because no location is needed.
    EXPECT_TRUE(dialog.latterButton()->isChecked());
    EXPECT_TRUE(dialog.throwAwayButton()->isChecked());
    EXPECT_EQ(dialog.former(), 0);
    EXPECT_EQ(dialog.save_as(), 0);
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    EXPECT_FALSE(dialog.browseButton()->isEnabled());

    // Radio buttons under one parent normally exclude each other. Without separate groups,
    // choosing Save as would clear the former part just chosen.
    dialog.formerButton()->click();
    dialog.saveAsButton()->click();
    EXPECT_EQ(dialog.former(), 1);
    EXPECT_EQ(dialog.save_as(), 1);
    EXPECT_TRUE(dialog.nameEdit()->isEnabled());
    EXPECT_TRUE(dialog.browseButton()->isEnabled());
    EXPECT_TRUE(dialog.formerButton()->isChecked()) << "the two groups are separate";

    // Save as checks the name; Throw away closes without it.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(services.boxTexts().back(), "Project name can't empty");
    dialog.throwAwayButton()->click();
    EXPECT_EQ(dialog.save_as(), 0);
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    // The name is still empty, so an unchanged count together with Accepted shows that Throw away
    // skips the name check altogether.
    const size_t boxes = services.boxTexts().size();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(services.boxTexts().size(), boxes);
}

} // namespace
} // namespace kv
