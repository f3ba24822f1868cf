/*
 * Drives the two group library dialogs without a user, by calling their handlers and finding child
 * widgets by object name. CEduDlg4 checks a typed name against the library; CEduDlg5 lists the
 * entries and lets one be chosen, renamed or deleted. A test fills the library before it builds a
 * dialog on it, then compares list rows with library entries, whose orders can differ.
 */
#include "objects/shap.h"
#include "shell/group_library.h"
#include "shell/widgets/group_library/group_library_dlg.h"
#include "shell/widgets/group_library/group_name_dlg.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kv {
namespace {

GroupCodec PlainCodec()
{
    GroupCodec codec;
    codec.create = [] { return std::make_unique<Shap>(0, 0); };
    return codec;
}

class GroupLibraryDlgTest : public ::testing::Test {
protected:
    GroupLibraryDlgTest() { kvtest::widgetTestApp(); }
    void Fill(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto group = std::make_unique<Shap>(0, 1000);
            group->type = SHAP_GROUP;
            library.Add(name, std::move(group));
        }
    }
    static QStringList Items(CEduDlg5& dlg)
    {
        QStringList out;
        auto* list = dlg.findChild<QListWidget*>("groups");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QListWidget* List(CEduDlg5& dlg) { return dlg.findChild<QListWidget*>("groups"); }

    // GoogleTest builds a new fixture for each test, so each starts with an empty library.
    GroupLibrary library { PlainCodec() };
};

TEST_F(GroupLibraryDlgTest, NameTheGroupRefusesANameTheLibraryHolds)
{
    // The library holds an empty name too, which makes the empty case below a duplicate just like
    // "Arrow".
    Fill({ "Arrow", "" });
    std::vector<std::string> messages;
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case& c :
        { Case { "Arrow", false }, Case { "", false }, Case { "arrow", true }, Case { "Box", true } }) {
        // A new dialog for each case keeps result() from carrying over.
        CEduDlg4 dlg(&library);
        dlg.SetMessage([&](const std::string& text) { messages.push_back(text); });
        dlg.findChild<QLineEdit*>("name")->setText(c.name);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(dlg.name(), c.name);
    }
    EXPECT_EQ(messages, (std::vector<std::string>(2, "The name already exist, please enter a new name.")));
}

TEST_F(GroupLibraryDlgTest, TheListIsSortedAndOkGivesTheChosenEntry)
{
    Fill({ "Zebra", "Apple", "Mango" });
    CEduDlg5 dlg(library);
    EXPECT_EQ(Items(dlg), (QStringList { "  Apple", "  Mango", "  Zebra" }));
    EXPECT_EQ(List(dlg)->currentRow(), 0);
    // Row 2 of the sorted list is "Zebra", which was added first, so the row has to map back to
    // library index 0.
    List(dlg)->setCurrentRow(2);
    dlg.OnInsert();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.selectedEntry(), 0u); // "Zebra", first in the library

    GroupLibrary empty { PlainCodec() };
    CEduDlg5 none(empty);
    EXPECT_FALSE(none.findChild<QPushButton*>("rename")->isEnabled());
    none.OnInsert();
    EXPECT_EQ(none.selectedEntry(), std::nullopt);
}

TEST_F(GroupLibraryDlgTest, RenameKeepsThePlaceAndDeleteRemovesAtOnce)
{
    Fill({ "Apple", "Mango" });
    CEduDlg5 dlg(library);
    // The callback captures this by reference, so the reset further down makes the second rename
    // get no name and change nothing.
    std::optional<std::string> answer = "Zulu";
    std::vector<std::string> asked;
    dlg.SetAskName([&](const std::string& current) {
        asked.push_back(current);
        return answer;
    });
    dlg.OnRename();
    EXPECT_EQ(library.entries()[0].name, "Zulu");
    // The renamed entry stays in row 0 although "Zulu" sorts after "Mango", and its text now lacks
    // the two leading spaces.
    EXPECT_EQ(Items(dlg), (QStringList { "Zulu", "  Mango" }));
    answer.reset();
    dlg.OnRename();
    EXPECT_EQ(library.entries()[0].name, "Zulu");
    EXPECT_EQ(asked, (std::vector<std::string> { "Apple", "Zulu" }));

    List(dlg)->setCurrentRow(1);
    dlg.OnDelete();
    ASSERT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.entries()[0].name, "Zulu");
    // With "Mango" gone from row 1 the selection falls back to row 0, so the next delete takes
    // "Zulu".
    EXPECT_EQ(List(dlg)->currentRow(), 0);
    dlg.OnDelete();
    EXPECT_TRUE(library.entries().empty());
    EXPECT_EQ(List(dlg)->count(), 0);
    EXPECT_FALSE(dlg.findChild<QPushButton*>("rename")->isEnabled());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("delete")->isEnabled());
    dlg.OnDelete(); // nothing selected: nothing happens
}

} // namespace
} // namespace kv
