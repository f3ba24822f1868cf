// "Select an area" on the offscreen platform, picking from an X display of
// the test's own (other tests' windows on a shared one could lie under the
// pick): the instruction follows the tool's mode, and in window mode OK
// closes only with a picked window that still exists.
#include "dialogs/widgets/capture/capture_button.h"
#include "dialogs/widgets/capture/select_wnd.h"
#include "dialogs/widgets/dialog_boxes_fixture.h"
#include "support/scoped_env.h"
#include "support/xvfb_server.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "../../capture/x_drawing_client.h"

namespace kv {
namespace {

using SelectWnd = kvtest::DialogBoxesTest;

void dragTool(CCaptureButton* tool, QPoint to)
{
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, tool->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(tool, &event);
    };
    const QPoint start = tool->mapToGlobal(QPoint(5, 5));
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST_F(SelectWnd, TheInstructionFollowsTheMode)
{
    CSelectWnd window(CCaptureButton::kWindowMode);
    CSelectWnd area(CCaptureButton::kAreaMode);
    EXPECT_TRUE(window.instruction()->text().startsWith("Drag the selection tool"));
    EXPECT_TRUE(area.instruction()->text().startsWith("Click the selection tool"));
    EXPECT_EQ(window.tool()->mode(), CCaptureButton::kWindowMode);
    EXPECT_EQ(area.tool()->mode(), CCaptureButton::kAreaMode);
    // Area mode has nothing to refuse.
    area.okButton()->click();
    EXPECT_EQ(area.result(), QDialog::Accepted);
    EXPECT_TRUE(services.boxTexts().empty());
}

TEST_F(SelectWnd, OkInWindowModeWantsAPickedWindowThatStillExists)
{
    const auto server = kvtest::XvfbServer::start("1920x1080x24");
    ASSERT_TRUE(server) << "no X server to pick from";
    const std::string display = server->displayName();
    const kvtest::ScopedEnv onIt("DISPLAY", display);
    auto client = std::make_unique<kvtest::DrawingClient>(display);
    ASSERT_TRUE(client->ok());

    CSelectWnd dialog(CCaptureButton::kWindowMode);
    ASSERT_TRUE(dialog.tool()->screenWindows());
    dialog.okButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(services.boxTexts(), (std::vector<std::string> { "Please select a window" }));

    dragTool(dialog.tool(), { 1500, 900 });
    const ScreenWindowId picked = dialog.pickedWindow();
    ASSERT_NE(picked, 0u) << "the test client's window was not picked";
    // The picked window closes before OK: still refused.
    client.reset();
    dialog.okButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(services.boxTexts().size(), 2u);

    client = std::make_unique<kvtest::DrawingClient>(display);
    dragTool(dialog.tool(), { 1500, 900 });
    ASSERT_NE(dialog.pickedWindow(), 0u);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(services.boxTexts().size(), 2u);
}

} // namespace
} // namespace kv
