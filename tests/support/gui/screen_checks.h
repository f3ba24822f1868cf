// Checks on screenshots: colours of regions, the text-like and icon-like
// pixels a bar holds, and the large plain area of an empty workspace.
// Rectangles are in the picture's pixels and are clipped to it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <optional>

namespace kvtest {

// The most frequent colour in the rectangle.
QRgb dominantColour(const QImage& image, const QRect& rect);

// Share (0 to 1) of the rectangle's pixels within `tolerance` of `colour` in
// each channel.
double shareNear(const QImage& image, const QRect& rect, QRgb colour, int tolerance = 8);

// Pixels darker than `maxLuma` (0-255): text and outlines on a light bar.
int darkPixels(const QImage& image, const QRect& rect, int maxLuma = 100);

// Columns of the rectangle that hold at least one pixel clearly darker than
// a light bar (luma below 200): how wide the pictures of a toolbar spread,
// enabled or greyed.
int inkedColumns(const QImage& image, const QRect& rect);

// The tallest run of rows inside `rect` in which at least `share` of the
// pixels have one common colour (the same colour for the whole run): an
// empty workspace. None when no row qualifies.
std::optional<QRect> tallestPlainBand(const QImage& image, const QRect& rect, double share = 0.97);

// Whether the picture lies in the image with its top-left corner at `at`,
// pixel for pixel (both RGB32; alpha and a screenshot's colour space are left
// out of it). False when it does not fit there.
bool samePixelsAt(const QImage& image, const QImage& picture, QPoint at);

// Where the picture lies in the image, pixel for pixel; none when nowhere.
std::optional<QPoint> findPicture(const QImage& image, const QImage& picture);

} // namespace kvtest
