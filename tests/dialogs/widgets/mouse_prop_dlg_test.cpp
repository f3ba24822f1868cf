/*
 * Drives the cursor style dialog without showing it: a style is selected by number, the dialog is
 * accepted or rejected, and the project's style and bitmap are read back. Accepting writes both
 * together, so style 0 also clears the bitmap. Whether style 1 has a picture depends on
 * InstallPictures(), which must run before the dialog is constructed.
 */
#include "core/document/glimpser.h"
#include "dialogs/widgets/mouse_sheet/mouse_prop_dlg.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <filesystem>

namespace kv {
namespace {

namespace fs = std::filesystem;

class MousePropDlgTest : public ::testing::Test {
protected:
    MousePropDlgTest() { kvtest::widgetTestApp(); }
    void InstallPictures()
    {
        fs::create_directories(dir / "program" / "images");
        fs::copy_file(fs::path(KV_BINARY_DIR) / "bin" / "data" / "images" / "cur1_0.tga",
            dir / "program" / "images" / "cur1_0.tga");
    }
    // The order of these members matters: app is built from dir, and scope refers to app and must
    // be destroyed before it.
    kvtest::TempDir dir;
    kvtest::FakeAppServices app { dir / "program" };
    kvtest::ScopedAppServices scope { app };
    glimpser project;
};

TEST_F(MousePropDlgTest, OkGivesTheProjectTheChosenStyleWithTheDialogsPicture)
{
    InstallPictures();
    project.cursor_style = 0;
    CMousePropDlg dlg(project);
    EXPECT_EQ(dlg.findChild<QComboBox*>("styles")->count(), 2);
    EXPECT_EQ(dlg.selectedStyle(), 0);
    ASSERT_TRUE(dlg.stylePicture(1));
    // The address is compared, not the pixels: the project must hold the very picture the dialog
    // offered.
    const Dib* picture = dlg.stylePicture(1);
    dlg.SelectStyle(1);
    dlg.accept();
    EXPECT_EQ(project.cursor_style, 1);
    EXPECT_EQ(project.cursor_style_bitmap.get(), picture);

    CMousePropDlg back(project);
    EXPECT_EQ(back.selectedStyle(), 1);
    back.SelectStyle(0);
    back.accept();
    EXPECT_EQ(project.cursor_style, 0);
    EXPECT_FALSE(project.cursor_style_bitmap);
}

TEST_F(MousePropDlgTest, AStyleWithoutItsPictureIsChosenWithoutOneAndCancelChangesNothing)
{
    {
        CMousePropDlg dlg(project);
        EXPECT_FALSE(dlg.stylePicture(1));
        dlg.SelectStyle(1);
        dlg.reject();
    }
    EXPECT_EQ(project.cursor_style, 0);
    CMousePropDlg dlg(project);
    dlg.SelectStyle(1);
    dlg.accept();
    EXPECT_EQ(project.cursor_style, 1);
    EXPECT_FALSE(project.cursor_style_bitmap);
}

} // namespace
} // namespace kv
