// The pictures that tools/make_pictures writes into the build's program
// folder: the file names and cell sizes the frame and the dialogs cut them
// by, pictures the program's own loaders read, and cells that are neither
// empty, copies of each other nor too faint on a light toolbar.
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/png_file.h"
#include "core/imaging/surface.h"
#include "platform/atomic_file.h"
#include "support/test_paths.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

fs::path dataFolder()
{
    return fs::path(KV_BINARY_DIR) / "bin" / "data";
}

// Qt gives a null image for a file it cannot read, so the tests first assert that the program's
// decoder accepts the file.
QImage load(const fs::path& file)
{
    return QImage(QString::fromStdString(file.string()));
}

// The program reads its pictures with the image library, not with Qt.
kv::SurfacePtr decodeAsTheProgramDoes(const fs::path& file)
{
    std::vector<uint8_t> bytes;
    // An unreadable file becomes a null surface, which the callers' ASSERT_TRUE catches before
    // anything uses it.
    if (!kv::ReadWholeFile(file, bytes))
        return nullptr;
    return file.extension() == ".jpg" ? kv::jpeg_decode(bytes) : kv::png_decode(bytes);
}

// Only the exact colour is background; one step off in a channel, such as 254, 0, 255, makes a
// drawn pixel.
bool magenta(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 255;
}

// Share of drawn pixels and number of pixels that stand out on a light bar.
struct CellInk {
    double drawn = 0;
    int dark = 0;
};

// Visits each pixel once, decides whether it is drawn and, if so, whether it is dark. The cell
// must not be empty, because its area is the divisor at the end.
CellInk inkOf(const QImage& cell, bool magentaBackground)
{
    CellInk ink;
    int drawn = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb c = cell.pixel(x, y);
            // Soft edges count as drawn from alpha 128 up, so a faint fringe does not add to the
            // share.
            const bool on = magentaBackground ? !magenta(c) : qAlpha(c) >= 128;
            drawn += on;
            // qGray ignores alpha and weighs red, green and blue 11:16:5 over 32, so pure red (87)
            // is dark and pure green (127) is not.
            ink.dark += on && qGray(c) < 110; // clearly darker than a #f0f0f0 toolbar
        }
    ink.drawn = double(drawn) / (cell.width() * cell.height());
    return ink;
}

struct StripCase {
    const char* file;
    int cellWidth, cellHeight, cells;
    bool magentaBackground;
};

// Cells follow the buttons of each toolbar, and the list strips' cells the
// pictures their windows draw by index.
const StripCase kStrips[] = {
    { "ui3/main_toolbar.png", 22, 22, 22, false },
    { "ui3/object_toolbar.png", 24, 24, 11, false },
    { "ui3/layer_toolbar.png", 24, 24, 8, false },
    { "ui3/align_toolbar.png", 24, 24, 11, false },
    { "ui3/crop_toolbar.png", 24, 24, 2, false },
    { "ui3/loading_toolbar.png", 24, 24, 2, false },
    { "ui3/window_menu.png", 24, 24, 5, false },
    { "ui3/object_list.png", 18, 18, 11, true },
    { "ui3/visible_locked.png", 17, 15, 2, true },
    { "ui3/insert_sound.png", 42, 64, 2, true },
};

class PictureStrip : public testing::TestWithParam<StripCase> { };

TEST_P(PictureStrip, HasOneClearDistinctPicturePerCell)
{
    const StripCase& c = GetParam();
    const fs::path file = dataFolder() / c.file;
    const kv::SurfacePtr surface = decodeAsTheProgramDoes(file);
    ASSERT_TRUE(surface) << file;
    // The exact width catches a missing or extra cell: 22 cells of 22 pixels need 484.
    EXPECT_EQ(surface->width(), c.cellWidth * c.cells);
    EXPECT_EQ(surface->height(), c.cellHeight);

    const QImage stored = load(file);
    // Asked of the stored image, since the ARGB32 copy below has an alpha channel whatever the
    // file held.
    EXPECT_EQ(stored.hasAlphaChannel(), !c.magentaBackground);
    const QImage strip = stored.convertToFormat(QImage::Format_ARGB32);
    std::set<QByteArray> seen;
    for (int i = 0; i < c.cells; ++i) {
        const QImage cell = strip.copy(i * c.cellWidth, 0, c.cellWidth, c.cellHeight);
        const CellInk ink = inkOf(cell, c.magentaBackground);
        // In a 24 x 24 cell the two bounds allow 47 to 547 drawn pixels out of 576.
        EXPECT_GT(ink.drawn, 0.08) << c.file << " cell " << i << " is (nearly) empty";
        EXPECT_LT(ink.drawn, 0.95) << c.file << " cell " << i << " has no background";
        EXPECT_GE(ink.dark, 6) << c.file << " cell " << i << " is too faint on a light bar";
        const QRgb corner = cell.pixel(0, 0);
        EXPECT_TRUE(c.magentaBackground ? magenta(corner) : qAlpha(corner) == 0) << c.file << " cell " << i;
        // Four bytes a pixel leave no padding at the row ends, so only pixels are compared. The
        // QByteArray makes its own copy, which outlives the cell.
        const QByteArray bytes(reinterpret_cast<const char*>(cell.constBits()), int(cell.sizeInBytes()));
        EXPECT_TRUE(seen.insert(bytes).second) << c.file << " cell " << i << " repeats an earlier cell";
    }
}

// The file stem becomes the test's name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ProgramFolder, PictureStrip, testing::ValuesIn(kStrips),
    [](const testing::TestParamInfo<StripCase>& info) { return fs::path(info.param.file).stem().string(); });

TEST(TrayAnimation, EighteenDistinctFramesNumberedInStepsOfTwenty)
{
    std::set<QByteArray> frames;
    // Steps of 20 from 0 to 340 make 18 names, the number of distinct frames expected below.
    for (int n = 0; n <= 340; n += 20) {
        const fs::path file = dataFolder() / "ui3" / "16x16" / (std::to_string(n) + ".png");
        ASSERT_TRUE(decodeAsTheProgramDoes(file)) << file;
        const QImage frame = load(file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(frame.size(), QSize(16, 16)) << file;
        EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0) << file << " has no transparent corner";
        EXPECT_EQ(qAlpha(frame.pixel(8, 8)), 255) << file;
        frames.insert(QByteArray(reinterpret_cast<const char*>(frame.constBits()), int(frame.sizeInBytes())));
    }
    // The set drops repeats, so a single duplicated frame would leave 17.
    EXPECT_EQ(frames.size(), 18u) << "some frames of the animation are the same";
    EXPECT_FALSE(fs::exists(dataFolder() / "ui3" / "16x16" / "360.png"));
}

TEST(SplashPicture, IsAJpegTheImageLibraryReadsWithTheNameInBrightText)
{
    const fs::path file = dataFolder() / "splash.jpg";
    const kv::SurfacePtr surface = decodeAsTheProgramDoes(file);
    ASSERT_TRUE(surface) << file;
    EXPECT_EQ(surface->width(), 480);
    EXPECT_EQ(surface->height(), 300);
    const QImage splash = load(file);
    int bright = 0;
    // The rectangle is 290 x 70 = 20300 pixels, so a little over 7 % of them have to be bright.
    for (int y = 80; y < 150; ++y)
        for (int x = 180; x < 470; ++x)
            bright += qGray(splash.pixel(x, y)) > 220;
    EXPECT_GT(bright, 1500) << "the product name does not stand out";
}

TEST(ApplicationIcon, SquareAtEverySizeWithTransparentCorners)
{
    // Size 48 reads icons/48x48/kelvo.png and looks at the pixels (0, 0) and (24, 24).
    for (int size : { 48, 64, 128, 256 }) {
        const fs::path file
            = dataFolder() / "icons" / (std::to_string(size) + "x" + std::to_string(size)) / "kelvo.png";
        ASSERT_TRUE(decodeAsTheProgramDoes(file)) << file;
        const QImage icon = load(file);
        EXPECT_EQ(icon.size(), QSize(size, size)) << file;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << file;
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << file;
    }
}

} // namespace
