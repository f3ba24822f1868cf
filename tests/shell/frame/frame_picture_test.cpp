/*
 * Checks that LoadFramePicture chooses its reader by the file's ending and gives back the size,
 * colours and alpha that were stored. Each test paints images in memory, writes them to a
 * temporary folder, loads them again and compares single pixels with what was painted.
 */
#include "shell/frame_picture.h"

#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace kv {
namespace {

TEST(LoadFramePicture, KeepsColoursAndAlphaAndRefusesOtherEndings)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    QImage opaque(3, 2, QImage::Format_RGB888);
    opaque.fill(qRgb(10, 20, 30));
    // One pixel that differs, in the last column and row, shows up swapped channels and flipped
    // rows.
    opaque.setPixel(2, 1, qRgb(200, 100, 50));
    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 0, 0, 255));
    translucent.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const auto opaquePath = QString::fromStdString((dir / "a.PNG").string());
    const auto translucentPath = QString::fromStdString((dir / "b.png").string());
    ASSERT_TRUE(opaque.save(opaquePath, "PNG"));
    ASSERT_TRUE(translucent.save(translucentPath, "PNG"));
    // The content is a valid PNG, so the null image expected below can only come from the ending.
    ASSERT_TRUE(opaque.save(QString::fromStdString((dir / "c.gif").string()), "PNG"));

    const QImage a = LoadFramePicture(dir / "a.PNG");
    ASSERT_EQ(a.size(), QSize(3, 2));
    EXPECT_EQ(a.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(a.pixel(2, 1), qRgba(200, 100, 50, 255));

    // Converted first, so that the checks do not depend on the pixel format the loader returns.
    const QImage b = LoadFramePicture(dir / "b.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(b.size(), QSize(2, 2));
    EXPECT_EQ(b.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(b.pixel(1, 0)), 0);

    EXPECT_TRUE(LoadFramePicture(dir / "c.gif").isNull()) << "the ending chooses the loader";
    EXPECT_TRUE(LoadFramePicture(dir / "missing.png").isNull());
}

// An uncompressed 24-bit picture stored bottom-up, the usual order.
void WriteTga(const std::filesystem::path& path, const QImage& image)
{
    const int w = image.width(), h = image.height();
    // The 18-byte header: type 2 for uncompressed colour, then width and height with the low byte
    // first, 24 bits a pixel and a last byte of 0 for rows stored from the bottom. A 16 by 8
    // picture gives 16, 0, 8, 0 for its size.
    std::vector<char> bytes { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(w & 0xFF), char(w >> 8),
        char(h & 0xFF), char(h >> 8), 24, 0 };
    // The last row goes first, to agree with the header; TGA rows have no padding between them.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            bytes.insert(bytes.end(), { char(qBlue(c)), char(qGreen(c)), char(qRed(c)) });
        }
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(LoadFramePicture, EveryKindItsEndingNamesGivesTheFilesColours)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    // Large flat areas, so that a lossy file keeps the colours near enough.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            picture.setPixel(x, y, qRgb(200, 100, 50));
    struct Case {
        const char* file;
        // Largest difference allowed in each colour channel: none for the lossless kinds, a little
        // for JPEG.
        int tolerance;
    };
    for (const Case& c : { Case { "p.bmp", 0 }, Case { "p.tga", 0 }, Case { "p.JPG", 6 } }) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = dir / c.file;
        if (path.extension() == ".tga")
            WriteTga(path, picture);
        else
            ASSERT_TRUE(picture.save(
                QString::fromStdString(path.string()), path.extension() == ".bmp" ? "BMP" : "JPG", 100));
        const QImage loaded = LoadFramePicture(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(loaded.size(), picture.size());
        // One point in each half, at x = 2 and x = 13, well away from the edge at x = 8 where a
        // lossy file blurs the colours.
        for (const QPoint at : { QPoint(2, 3), QPoint(13, 5) }) {
            const QRgb want = picture.pixel(at), got = loaded.pixel(at);
            EXPECT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << at.x();
            EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << at.x();
            EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << at.x();
            EXPECT_EQ(qAlpha(got), 255) << at.x();
        }
    }
}

} // namespace
} // namespace kv
