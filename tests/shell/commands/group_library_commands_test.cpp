/*
 * Stores two drawn rectangles as a named group in the frame's library, then places a copy of it in
 * the project. Actions 32938 and 32939 each open a modal dialog, so the handler that answers it is
 * registered before the trigger. Accepting the second dialog leaves a pending object and the place
 * tool, and a click in the view adds that object to the project.
 */
#include "objects/s_group.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "project_frame_fixture.h"
#include "shell/group_library.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kvtest {
namespace {

using GroupLibraryCommands = ProjectFrameTest;

TEST_F(GroupLibraryCommands, AddTheSelectionThenPlaceACopyFromTheLibrary)
{
    Open();
    kv::ObjectEditor& editor = view->editor();
    auto draw = [&](int x) {
        editor.SetTool(kv::kToolRect);
        editor.Press({ x, 40 }, false);
        editor.Release({ x + 30, 70 }, false);
        return editor.focus();
    };
    kv::Shap* a = draw(40);
    draw(100);
    editor.AddToSelection(a);
    const size_t objects = editor.objects()->objects.size();
    kv::GroupLibrary& library = frame->groupLibrary();
    // The library may already hold groups, so later checks compare with this count and look at the
    // last entry.
    const size_t before = library.entries().size();

    ASSERT_TRUE(enabled(32938));
    WhenModal([](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("name")->setText("Two boxes");
        static_cast<QDialog*>(dlg)->accept();
    });
    action(32938)->trigger();
    ASSERT_EQ(library.entries().size(), before + 1);
    EXPECT_EQ(library.entries().back().name, "Two boxes");
    auto* group = dynamic_cast<kv::SGroup*>(library.entries().back().group.get());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), editor.selection().size());
    // Without this, an empty group and an empty selection would pass the equality above.
    EXPECT_GE(group->children.size(), 1u);
    EXPECT_EQ(editor.objects()->objects.size(), objects) << "the project keeps its objects";

    ASSERT_TRUE(enabled(32939));
    WhenModal([&](QWidget* dlg) {
        auto* list = dlg->findChild<QListWidget*>("groups");
        // The row is found by its text, which has two spaces before the name, because other groups
        // may be listed too.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == "  Two boxes")
                list->setCurrentRow(i);
        dlg->findChild<QPushButton*>("ok")->click();
    });
    action(32939)->trigger();
    ASSERT_TRUE(editor.pendingObject());
    EXPECT_EQ(editor.tool(), kv::kToolPlace);
    editor.Press({ 300, 200 }, false);
    editor.Release({ 300, 200 }, false);
    EXPECT_EQ(editor.objects()->objects.size(), objects + 1);
    int groups = 0;
    for (const auto& object : editor.objects()->objects) {
        groups += object->type == kv::SHAP_GROUP;
        EXPECT_NE(object.get(), library.entries().back().group.get()) << "a copy is placed";
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(library.entries().size(), before + 1) << "the library keeps its group";
}

} // namespace
} // namespace kvtest
