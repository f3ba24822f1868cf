#include "shell/widgets/about_dlg.h"
#include "shell/widgets/msg_dlg.h"

#include "support/process_events.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CAboutDlg, ShowsTheVersionAndLooksRight)
{
    kvtest::widgetTestApp();
    CAboutDlg about(QStringLiteral("2.5 build 0042"));
    EXPECT_EQ(about.windowTitle(), "About Kelvaro");
    auto* version = about.findChild<QLabel*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "2.5 build 0042");
    about.show();
    about.grab().save(QString(KV_BINARY_DIR) + "/about_offscreen.png");

    CMSGDlg message;
    message.SetMessage(QStringLiteral("Compressing the movie..."));
    message.show();
    message.grab().save(QString(KV_BINARY_DIR) + "/msgdlg_offscreen.png");
}

} // namespace
} // namespace kv
