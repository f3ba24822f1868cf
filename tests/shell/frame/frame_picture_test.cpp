#include "shell/frame_picture.h"

#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(LoadFramePicture, KeepsColoursAndAlphaAndRefusesOtherEndings)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    QImage opaque(3, 2, QImage::Format_RGB888);
    opaque.fill(qRgb(10, 20, 30));
    opaque.setPixel(2, 1, qRgb(200, 100, 50));
    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 0, 0, 255));
    translucent.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const auto opaquePath = QString::fromStdString((dir / "a.PNG").string());
    const auto translucentPath = QString::fromStdString((dir / "b.png").string());
    ASSERT_TRUE(opaque.save(opaquePath, "PNG"));
    ASSERT_TRUE(translucent.save(translucentPath, "PNG"));
    ASSERT_TRUE(opaque.save(QString::fromStdString((dir / "c.gif").string()), "PNG"));

    const QImage a = LoadFramePicture(dir / "a.PNG");
    ASSERT_EQ(a.size(), QSize(3, 2));
    EXPECT_EQ(a.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(a.pixel(2, 1), qRgba(200, 100, 50, 255));

    const QImage b = LoadFramePicture(dir / "b.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(b.size(), QSize(2, 2));
    EXPECT_EQ(b.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(b.pixel(1, 0)), 0);

    EXPECT_TRUE(LoadFramePicture(dir / "c.gif").isNull()) << "the ending chooses the loader";
    EXPECT_TRUE(LoadFramePicture(dir / "missing.png").isNull());
}

} // namespace
} // namespace kv
