// The merge dialog on the offscreen platform: its defaults, the position
// and alignment it hands over, and OK only with a chosen project.
#include "dialogs/widgets/merge/merga_dlg.h"
#include "support/widget_test_app.h"

#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(MergaDlg, OkNeedsAProjectAndGivesPositionAndAlignment)
{
    kvtest::widgetTestApp();
    CMergaDlg dialog;
    EXPECT_EQ(dialog.position(), 1);
    EXPECT_TRUE(dialog.positionButton(1)->isChecked());
    EXPECT_EQ(dialog.alignment(), 0);
    EXPECT_TRUE(dialog.alignmentCell(0)->isChecked());

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "no project chosen";

    dialog.positionButton(0)->click();
    dialog.alignmentCell(5)->click();
    EXPECT_FALSE(dialog.alignmentCell(0)->isChecked());
    dialog.choosePath("/tmp/other/other.kvr");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.position(), 0);
    EXPECT_EQ(dialog.alignment(), 5);
    EXPECT_EQ(dialog.path(), "/tmp/other/other.kvr");
}

} // namespace
} // namespace kv
