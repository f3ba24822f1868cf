// The program's own small dialogs, opened as the menus open them, show all
// their controls whole (see support/widget_layout_boxes.h); each one's
// picture is kept in the build's "shots" folder as layout_<name>.png.
#include "objects/shap.h"
#include "shell/group_library.h"
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/group_library/group_library_dlg.h"
#include "shell/widgets/group_library/group_name_dlg.h"
#include "shell/widgets/report_error_dlg.h"
#include "shell/widgets/swf2exe_dlg.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_layout_boxes.h"
#include "support/widget_test_app.h"
#include "views/widgets/timeline/move_to_time_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kv {
namespace {

// The name labels a failure and the saved picture. The dialog is built through a function so that
// it comes to life only on its turn in the loop, after the application and the library exist.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

TEST(ShellDialogLayout, EveryDialogShowsItsControlsWhole)
{
    kvtest::widgetTestApp();
    const kvtest::TempDir dir;
    GroupCodec codec;
    codec.create = [] { return std::make_unique<Shap>(0, 0); };
    GroupLibrary library(codec);
    auto group = std::make_unique<Shap>(0, 1000);
    // The type is set before the move, because the library owns the group afterwards and the local
    // pointer is null.
    group->type = SHAP_GROUP;
    library.Add("Arrows", std::move(group));
    // Both group dialogs work on the same library and so find "Arrows" in it. Lambdas that need
    // the folder or the library capture them by reference, so both are declared earlier.
    const DialogCase cases[] = {
        { "about", [] { return std::make_unique<CAboutDlg>(QStringLiteral("2.5 build 1000")); } },
        { "swf2exe", [&] { return std::make_unique<CSwf2exe>(dir.path() / "kvplayer"); } },
        { "report_error", [] { return std::make_unique<CReportErrorDlg>(); } },
        { "group_library", [&] { return std::make_unique<CEduDlg5>(library); } },
        { "group_name", [&] { return std::make_unique<CEduDlg4>(&library); } },
        { "moving_to_a_frame", [] { return std::make_unique<CMoveToTimeDlg>(nullptr, 0, 1000); } },
    };
    const auto shots = std::filesystem::path(KV_BINARY_DIR) / "shots";
    // Saving a picture does not create folders, so this comes first; a folder left from an earlier
    // run is accepted.
    std::filesystem::create_directories(shots);
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> dialog = c.make();
        // Qt settles a window's layout when it is shown, so measuring earlier would see unfinished
        // positions.
        dialog->show();
        // Faults are gathered into one string so that a failure prints them all together, one to a
        // line; an empty string means none were found.
        std::string all;
        for (const std::string& fault : kvtest::WidgetLayoutFaults(*dialog))
            all += "\n  " + fault;
        EXPECT_EQ(all, "");
        // EXPECT_EQ lets the loop go on, so a dialog with faults still gets its picture.
        dialog->grab().save(
            QString::fromStdString((shots / ("layout_" + std::string(c.name) + ".png")).string()));
    }
}

} // namespace
} // namespace kv
