/*
 * Checks two small helper windows, an HTML preview and a tip bubble. For each one the geometry is
 * tested first with fixed numbers, then a real widget is shown and inspected. The preview is one
 * shared window that the show call creates or reuses, so its test ends by clearing the shared
 * pointer and deleting the widget.
 */
#include "shell/widgets/html_preview.h"
#include "shell/widgets/tip_wnd.h"
#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QTextBrowser>

#include <fstream>

namespace kv {
namespace {

TEST(HtmlPreview, TheWindowFitsTheContentInsideTheScreenAndIsCentred)
{
    // The 8 is twice the border of 4, and the caption adds 24 to the height only. Centring gives
    // (1000 - 488) / 2 = 256 and (800 - 412) / 2 = 194. In the oversized case the height is 800 -
    // 4 - 24 = 772, which leaves 14 above and below.
    const PreviewFrameMetrics m { 16, 4, 24 };
    // 400 + 80 + 8 wide, 300 + 80 + 8 + 24 high.
    EXPECT_EQ(HtmlPreviewGeometry(400, 300, 1000, 800, m), Rect::fromSize(256, 194, 488, 412));
    // Too large: the screen's width, its height less border and caption, centred.
    EXPECT_EQ(HtmlPreviewGeometry(5000, 5000, 1000, 800, m), Rect::fromSize(0, 14, 1000, 772));
}

TEST(HtmlPreview, ShowsThePageAndOneWindowServesEveryCall)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    std::ofstream(dir / "page.html") << "<html><body><h1>Portfolio</h1><p>first page</p></body></html>";
    std::ofstream(dir / "other.html") << "<html><body><p>second page</p></body></html>";
    CHtmlPreview* w = ShowHtmlPreview(
        nullptr, "Preview", QString::fromStdString((dir / "page.html").string()), Rect { 0, 0, 300, 200 });
    ASSERT_EQ(HtmlPreviewWindow(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Preview");
    EXPECT_TRUE(w->view()->toPlainText().contains("first page"));
    w->showMinimized();
    // The first call passed a plain path and this one passes a file URL; both forms must load. The
    // window was minimised just before, so reusing it must also restore it.
    CHtmlPreview* again = ShowHtmlPreview(nullptr, "Again",
        QUrl::fromLocalFile(QString::fromStdString((dir / "other.html").string())).toString(),
        Rect { 0, 0, 300, 200 });
    EXPECT_EQ(again, w);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->view()->toPlainText().contains("second page"));
    // Clearing only forgets the window. The widget itself is still alive, and the test has to
    // delete it.
    ClearHtmlPreviewWindow();
    EXPECT_EQ(HtmlPreviewWindow(), nullptr);
    delete w;
}

TEST(TipWnd, TheBubblePointsAtTheMiddleOfTheBottomEdge)
{
    const QRegion bubble = TipBubbleRegion(200, 100);
    EXPECT_TRUE(bubble.contains(QPoint(100, 40)));
    EXPECT_TRUE(bubble.contains(QPoint(102, 95))) << "the triangle";
    EXPECT_FALSE(bubble.contains(QPoint(20, 95))) << "below the box, away from the triangle";
    EXPECT_FALSE(bubble.contains(QPoint(1, 1))) << "the rounded corner";

    struct Case {
        Rect in, out;
    };
    // A tip that sticks out is shifted, not shrunk. A right edge of 1100 is 76 past 1024, so both
    // x values drop by 76; a top of -30 moves down by 30; a bottom of 800 is 32 past 768 and moves
    // up by 32.
    for (const Case& c : { Case { { 900, 10, 1100, 60 }, { 824, 10, 1024, 60 } },
             Case { { 10, -30, 110, 20 }, { 10, 0, 110, 50 } },
             Case { { 10, 740, 110, 800 }, { 10, 708, 110, 768 } },
             Case { { 10, 10, 110, 60 }, { 10, 10, 110, 60 } } })
        EXPECT_EQ(KeepTipOnScreen(c.in, 1024, 768), c.out);
}

TEST(TipWnd, ShowsAtTheRectangleAndHidesWhenItsTimeIsUp)
{
    kvtest::widgetTestApp();
    CTipWnd tip;
    tip.SetText("Hex={FF,00,00}");
    EXPECT_EQ(tip.GetText(), "Hex={FF,00,00}");
    EXPECT_GT(tip.GetIdealSize().width(), 100);
    Point point;
    // point is an output: the middle of the bottom edge, ((100 + 300) / 2, 180). The last argument
    // limits how long the tip stays up, and events must be delivered for it to hide.
    tip.ShowAt(Rect { 100, 100, 300, 180 }, point, 50);
    EXPECT_EQ(point, (Point { 200, 180 }));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry(), QRect(100, 100, 200, 80));
    EXPECT_FALSE(tip.mask().isEmpty());
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return !tip.isVisible(); }));
}

} // namespace
} // namespace kv
