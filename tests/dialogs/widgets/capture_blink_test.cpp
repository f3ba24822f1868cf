// The selection tool's blinking on the offscreen platform: it runs on timers
// while the GUI thread goes on, shows the steps in order and ends with the
// outline taken away.
#include "dialogs/widgets/capture/blinker.h"
#include "dialogs/widgets/capture/capture_rect_wnd.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/widget_test_app.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Blinker, PlaysItsStepsOnTimersAndEndsHidden)
{
    kvtest::widgetTestApp();
    Blinker blinker;
    int finished = 0;
    QObject::connect(&blinker, &Blinker::finished, [&] { ++finished; });
    std::vector<bool> shown;
    blinker.Start(kWindowFrameBlink, [&](bool on) { shown.push_back(on); });
    // Start returns at once: nothing has been shown yet.
    EXPECT_TRUE(blinker.isActive());
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return finished == 1; }));
    EXPECT_EQ(shown, (std::vector<bool> { true, false, true, false })) << "blinks twice, ends unframed";
    EXPECT_FALSE(blinker.isActive());

    // A new start drops what was left of the previous run.
    shown.clear();
    std::vector<bool> dropped;
    blinker.Start(kWindowFrameBlink, [&](bool on) { dropped.push_back(on); });
    blinker.Start(kRubberBandBlink, [&](bool on) { shown.push_back(on); });
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return finished == 2; }));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(shown, (std::vector<bool> { false, true, false, true, false }));
}

void mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The band let go blinks while its area is already there to use, and is
// gone once the blink ends.
TEST(CaptureRectWnd, TheBandLetGoBlinksWhileItsAreaIsReady)
{
    kvtest::widgetTestApp();
    std::array<int, 4> chosen {};
    CCaptureRectWnd overlay([&](int x1, int y1, int x2, int y2) { chosen = { x1, y1, x2, y2 }; }, nullptr);
    overlay.SnapshotAndShow();
    bool finished = false;
    QObject::connect(&overlay.bandBlinker(), &Blinker::finished, [&] { finished = true; });
    mouse(&overlay, QEvent::MouseButtonPress, { 500, 400 });
    mouse(&overlay, QEvent::MouseMove, { 300, 200 });
    mouse(&overlay, QEvent::MouseMove, { 100, 100 });
    mouse(&overlay, QEvent::MouseButtonRelease, { 100, 100 });
    EXPECT_EQ(overlay.state(), 2);
    EXPECT_TRUE(overlay.bandShown());
    EXPECT_TRUE(overlay.bandBlinker().isActive());
    EXPECT_TRUE(overlay.okButton()->isVisible());
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return finished; }));
    EXPECT_FALSE(overlay.bandShown());
    overlay.okButton()->click();
    EXPECT_EQ(chosen, (std::array<int, 4> { 100, 100, 500, 400 }));
    EXPECT_FALSE(overlay.isVisible());
}

// A desktop scaled by 2 sends its screen cast with twice the pixels of its
// logical size: the tool shows the whole screen over the whole desktop, not
// a magnified quarter of it.
TEST(CaptureRectWnd, AScaledDesktopsPictureCoversTheDesktop)
{
    kvtest::widgetTestApp();
    CCaptureRectWnd overlay([](int, int, int, int) {}, nullptr);
    overlay.SnapshotAndShow();
    const QSize logical = overlay.size();
    ASSERT_FALSE(logical.isEmpty());
    // Four quarters of four colours, at twice the size.
    QImage picture(logical * 2, QImage::Format_RGB32);
    const QRgb colours[4] = { qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0) };
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[(y >= logical.height() ? 2 : 0) + (x >= logical.width() ? 1 : 0)]);
    overlay.SnapshotAndShow(picture);
    const QImage shown = overlay.grab().toImage().scaled(logical);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QPoint at(
            (quarter % 2 ? 3 : 1) * logical.width() / 4, (quarter / 2 ? 3 : 1) * logical.height() / 4);
        EXPECT_EQ(shown.pixel(at), colours[quarter]) << "quarter " << quarter;
    }
    overlay.hide();
}

// Translations are files the user may edit: the size label fills its
// values into whatever the translation holds, and reads nothing more.
TEST(CaptureRectWnd, TheSizeLabelTakesATranslationFullOfPercentSigns)
{
    kvtest::widgetTestApp();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    services.setTranslation(
        "(%d,%d) - (%d,%d) (width = %d,height = %d)", "%s%s %n%p %d,%d 100%% %x=%X %.2f %s %s");
    CCaptureRectWnd overlay([](int, int, int, int) {}, nullptr);
    overlay.SnapshotAndShow();
    mouse(&overlay, QEvent::MouseButtonPress, { 500, 400 });
    mouse(&overlay, QEvent::MouseMove, { 100, 110 });
    QStringList texts;
    for (const QLabel* label : overlay.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("500400 %n%p 100,110 100% 190=122 %.2f %s %s"))
        << texts.join('|').toStdString();
    mouse(&overlay, QEvent::MouseButtonRelease, { 100, 110 });
}

} // namespace
} // namespace kv
