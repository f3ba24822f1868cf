/*
 * Shows a picture window over a parent widget and checks where it sits, what closes it and what a
 * missing file does. The tests act through ShowSplashWindow and read the outcome from the global
 * g_pSplashWnd, which they share when run in one process. Each calls widgetTestApp first, as Qt
 * needs an application object before a QWidget is built.
 */
#include "shell/widgets/splash_wnd.h"

#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace kv {
namespace {

std::filesystem::path WritePicture(const kvtest::TempDir& dir, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(20, 90, 160));
    const auto path = dir / "splash.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
}

TEST(CSplashWnd, IsCentredOnItsParentEvenWhenLarger)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    QWidget parent;
    parent.setGeometry(0, 0, 300, 200);
    ShowSplashWindow(&parent, WritePicture(dir, QSize(501, 401)));
    ASSERT_TRUE(g_pSplashWnd);
    // Half the difference is rounded toward zero: (300 - 501) / 2 and (200 - 401) / 2 both give
    // -100.
    EXPECT_EQ(g_pSplashWnd->geometry(), QRect(-100, -100, 501, 401));
    EXPECT_TRUE(g_pSplashWnd->isVisible());
    parent.setGeometry(40, 60, 300, 200); // placed after the splash appeared
    parent.show();
    EXPECT_EQ(g_pSplashWnd->geometry(), QRect(-60, -40, 501, 401));
    g_pSplashWnd->close();
}

TEST(CSplashWnd, ClosesAtAMousePressInAnyWindow)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    QWidget parent;
    parent.setGeometry(0, 0, 300, 200);
    parent.show();
    ShowSplashWindow(&parent, WritePicture(dir, QSize(100, 80)));
    ASSERT_TRUE(g_pSplashWnd && g_pSplashWnd->isVisible());

    // A left button release does not close it; a press anywhere does.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&parent, &release);
    EXPECT_TRUE(g_pSplashWnd->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // The event goes to the parent, not the splash, and sendEvent returns after delivery, so the
    // result can be checked at once.
    QApplication::sendEvent(&parent, &press);
    EXPECT_FALSE(g_pSplashWnd->isVisible());
    EXPECT_FALSE(g_pSplashWnd->hasPicture());
}

TEST(CSplashWnd, MissingPictureShowsNothing)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    QWidget parent;
    if (g_pSplashWnd)
        g_pSplashWnd->close();
    // An earlier test may have left a closed splash here; the comparison below fails if the call
    // puts a new window in its place.
    QPointer<CSplashWnd> before = g_pSplashWnd;
    ShowSplashWindow(&parent, dir / "splash.jpg");
    EXPECT_EQ(g_pSplashWnd, before);
    EXPECT_TRUE(!g_pSplashWnd || !g_pSplashWnd->isVisible());
}

} // namespace
} // namespace kv
