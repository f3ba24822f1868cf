/*
 * Opens the about box and the message box offscreen, checks the about box's texts and its answer
 * to Return, and saves pictures of both boxes in the build folder. Only the texts and the closing
 * are tested; the pictures are for a person to look at.
 */
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/msg_dlg.h"

#include "support/process_events.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CAboutDlg, ShowsTheVersionAndLooksRight)
{
    kvtest::widgetTestApp();
    CAboutDlg about(QStringLiteral("2.5 build 0042"));
    EXPECT_EQ(about.windowTitle(), "About Kelvaro");
    // Found by object name; the text must be the constructor's string unchanged, leading zeros
    // included.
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

// Return closes the box, also when a link button was clicked before (which
// leaves the keyboard focus on it).
TEST(CAboutDlg, ReturnClosesTheBoxWhateverButtonHasTheFocus)
{
    kvtest::widgetTestApp();
    for (const char* name : { "websiteButton", "supportButton" }) {
        SCOPED_TRACE(name);
        // A fresh box for each button, since Return closes it.
        CAboutDlg about(QStringLiteral("1.0"));
        about.show();
        auto* button = about.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sending the key straight to the button acts as if it had the focus. The call returns
        // after the key is handled, so the result can be read at once.
        QApplication::sendEvent(button, &press);
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
}

} // namespace
} // namespace kv
