/*
 * Measures regions of a screenshot by walking their pixels, with no state kept between calls. The
 * measuring functions first clip the rectangle to the image, so one that lies wholly outside it
 * leaves nothing to count. The search for a plain band asks, row by row, for the commonest colour
 * and then for its share; the search for a picture tries the exact comparison at one position
 * after another.
 */
#include "support/gui/screen_checks.h"

#include <QColor>

#include <cstdlib>
#include <unordered_map>

namespace kvtest {

namespace {

// The limit is inclusive and applies to each channel by itself; alpha plays no part.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// On a tie the colour that reached the winning count first, in row order, is kept. An empty
// rectangle gives 0, which no counted pixel can give because their alpha is forced to 255.
QRgb dominantColour(const QImage& image, const QRect& rect)
{
    const QRect r = rect & image.rect();
    std::unordered_map<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Without the forced alpha, pixels that differ in alpha alone would be counted as
            // different colours.
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            const int n = ++counts[c];
            if (n > bestCount) {
                bestCount = n;
                best = c;
            }
        }
    return best;
}

double shareNear(const QImage& image, const QRect& rect, QRgb colour, int tolerance)
{
    const QRect r = rect & image.rect();
    // Keeps the division below from dividing by zero.
    if (r.isEmpty())
        return 0;
    long hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += near(image.pixel(x, y), colour, tolerance);
    // The area is multiplied as double, so a large rectangle cannot overflow int.
    return double(hits) / (double(r.width()) * r.height());
}

int darkPixels(const QImage& image, const QRect& rect, int maxLuma)
{
    const QRect r = rect & image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < maxLuma;
    return n;
}

int inkedColumns(const QImage& image, const QRect& rect)
{
    const QRect r = rect & image.rect();
    int columns = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                ++columns;
                // One dark pixel settles the column; going on would count it again.
                break;
            }
    return columns;
}

// For example, with rows 0-9 white, row 10 black and rows 11-30 white, the runs close with heights
// 10, 1 and 20, and the result starts at row 11 with height 20.
std::optional<QRect> tallestPlainBand(const QImage& image, const QRect& rect, double share)
{
    const QRect r = rect & image.rect();
    std::optional<QRect> best;
    int runTop = -1;
    QRgb runColour = 0;
    // Ends the open run, if there is one; endRow is the first row after it. Of two equally tall
    // runs the upper one stays.
    auto close = [&](int endRow) {
        if (runTop >= 0 && (!best || endRow - runTop > best->height()))
            best = QRect(r.left(), runTop, r.width(), endRow - runTop);
        runTop = -1;
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb c = dominantColour(image, QRect(r.left(), y, r.width(), 1));
        const bool plain = shareNear(image, QRect(r.left(), y, r.width(), 1), c, 2) >= share;
        // The run's colour must match exactly, though pixels within a row may be off by 2 per
        // channel. A plain row of another colour therefore starts a new run.
        if (plain && runTop >= 0 && c == runColour)
            continue;
        close(y);
        if (plain) {
            runTop = y;
            runColour = c;
        }
    }
    // A run that reaches the last row has no later row to end it.
    close(r.bottom() + 1);
    return best;
}

bool samePixelsAt(const QImage& image, const QImage& picture, QPoint at)
{
    // Must come before the scan lines are read, as the pointers below are not checked against the
    // image's edges.
    if (at.x() < 0 || at.y() < 0 || at.x() + picture.width() > image.width()
        || at.y() + picture.height() > image.height())
        return false;
    for (int row = 0; row < picture.height(); ++row) {
        // Reads the rows as 32-bit pixels, so both images must be in such a format.
        const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(at.y() + row)) + at.x();
        const QRgb* b = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        for (int col = 0; col < picture.width(); ++col)
            if ((a[col] ^ b[col]) & 0xFFFFFF)
                return false;
    }
    return true;
}

std::optional<QPoint> findPicture(const QImage& image, const QImage& picture)
{
    // Goes top to bottom, then left to right, and returns the first match. A picture larger than
    // the image never enters the inner test.
    for (int y = 0; y + picture.height() <= image.height(); ++y)
        for (int x = 0; x + picture.width() <= image.width(); ++x)
            if (samePixelsAt(image, picture, { x, y }))
                return QPoint(x, y);
    return std::nullopt;
}

} // namespace kvtest
