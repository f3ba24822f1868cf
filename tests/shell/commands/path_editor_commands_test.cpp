// The main frame's command 32966 opens the vector path editor modally.
#include "shell/widgets/main_frame.h"

#include "dialogs/widgets/path_editor/canvas_dlg.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(PathEditorCommand, OpensTheEditorDialog)
{
    // Qt needs an application object before the first widget, so this precedes the frame.
    kvtest::widgetTestApp();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    kvtest::ScopedProfile profile;
    CMainFrame frame;
    frame.show();
    EXPECT_TRUE(frame.commands().State(32966).enabled);
    bool opened = false;
    // Run does not return while the modal dialog is open. The timer is therefore set beforehand
    // and fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened = qobject_cast<CCanvasDlg*>(modal) != nullptr;
        // A modal window of another class is closed too, so the test fails on opened instead of
        // hanging.
        if (modal)
            modal->close();
    });
    EXPECT_TRUE(frame.commands().Run(32966));
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace kv
