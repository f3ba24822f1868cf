// The skin editor saves an edited skin into the user's skin folder, never
// over the program's own file, and its list then shows the saved copy.
#include "dialogs/widgets/skin_editor/modif_dim2.h"

#include "dialogs/widgets/message_box.h"
#include "objects/skins/dim_manager.h"
#include "support/fake_app_services.h"
#include "support/widget_test_app.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kv {
namespace {

// Binary mode keeps carriage returns, which the check for "\r\n" below depends on. A file that
// cannot be opened gives an empty string, so callers have to rule that out before they compare two
// files.
std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(SkinEditor, SavesIntoTheDataFolderAndListsTheCopy)
{
    kvtest::widgetTestApp();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    std::vector<std::string> boxes;
    // Messages are collected instead of shown, so the test does not wait for a user and can count
    // them.
    SetMessageBoxFunction([&](QWidget*, const std::string& text, unsigned) {
        boxes.push_back(text);
        return 1;
    });

    CModifDim2 editor(nullptr);
    QListWidget* list = editor.skinList();
    ASSERT_GE(list->count(), 4);
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == "mint.dim")
            row = i;
    // The row is still -1 if the skin is not listed. Stopping here keeps the editor from working
    // on no selection.
    ASSERT_GE(row, 0);
    list->setCurrentRow(row);
    const std::filesystem::path shipped = services.GetProgramFolder() / "dims" / "mint.dim";
    // The contents are taken before the edit, because the comparison after Save is what proves the
    // program's file untouched.
    const std::string before = readAll(shipped);
    ASSERT_FALSE(before.empty());

    editor.field("bg0")->setText("1 2 47 48");
    editor.Modif();
    ASSERT_TRUE(editor.Save());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readAll(shipped), before);
    const std::filesystem::path saved = UserSkinFolder() / "mint.dim";
    EXPECT_NE(readAll(saved).find("BG0 = \"1 2 47 48\"\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(UserSkinFolder() / "mint.tga"));

    // The skin is looked up again after saving: the name now leads to the copy in the user's
    // folder, and the picker and the list must both have moved to it.
    DimBg* shown = noteSkins().Find("mint.dim");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->folder, UserSkinFolder());
    EXPECT_EQ(editor.picker().skin(), shown);
    EXPECT_EQ(list->currentItem()->toolTip().toStdString(), saved.string());
    EXPECT_EQ(list->count(), int(noteSkins().VisibleSkins().size()));

    // A folder that cannot be made: the user is told, nothing else changes.
    std::filesystem::remove_all(UserSkinFolder());
    // A plain file now has the folder's path, so the folder cannot be created and Save has to
    // fail.
    std::ofstream(UserSkinFolder()) << "in the way";
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(boxes.size(), 1u);
    std::filesystem::remove(UserSkinFolder());
    // The installed function refers to the local list of messages, so it must be taken out before
    // that list goes away.
    SetMessageBoxFunction({});
}

} // namespace
} // namespace kv
