/*
 * Searches screenshots by plain pixel comparison: one function tests a fixed box pattern at each
 * position, the other counts pixels by colour thresholds.
 */
#include "timeline_marks.h"

#include <algorithm>

namespace kvtest {

std::vector<QPoint> FindFrameMarkers(const QImage& shot, const QRect& outside)
{
    constexpr int kWidth = 8, kHeight = 13;
    // The mask drops the alpha byte, so opaque black compares equal to 0.
    auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
    std::vector<QPoint> markers;
    for (int y = 0; y + kHeight <= shot.height(); ++y)
        for (int x = 0; x + kWidth <= shot.width(); ++x) {
            // A marker's corner is black, or white where the position line crosses column 0; a box
            // even partly in `outside` is skipped.
            if ((rgb(x, y) != 0 && rgb(x, y) != 0xFFFFFF) || outside.intersects(QRect(x, y, kWidth, kHeight)))
                continue;
            // Columns that show the outline and fill, and the other way round.
            int plain = 0, turned = 0;
            for (int dx = 0; dx < kWidth; ++dx) {
                int plainRows = 0, turnedRows = 0;
                for (int dy = 0; dy < kHeight; ++dy) {
                    const bool edge = dx == 0 || dx == kWidth - 1 || dy == 0 || dy == kHeight - 1;
                    const QRgb c = rgb(x + dx, y + dy);
                    plainRows += c == (edge ? 0u : 0xFFFFFFu);
                    turnedRows += c == (edge ? 0xFFFFFFu : 0u);
                }
                plain += plainRows == kHeight;
                turned += turnedRows == kHeight;
            }
            // Seven plain columns and one turned still count; two turned columns do not.
            if (plain == kWidth || (plain == kWidth - 1 && turned == 1))
                markers.push_back(QPoint(x + kWidth / 2, y + kHeight / 2));
        }
    return markers;
}

int RedPixels(const QImage& shot, const QRect& box)
{
    int red = 0;
    // QRect's bottom and right are inclusive, hence `<=`; clamping keeps pixel() inside the image,
    // and a box wholly off it gives 0.
    for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), shot.height() - 1); ++y)
        for (int x = std::max(box.left(), 0); x <= std::min(box.right(), shot.width() - 1); ++x) {
            const QRgb c = shot.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    return red;
}

} // namespace kvtest
