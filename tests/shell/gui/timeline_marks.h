// What the timeline's rows show of the recorded frames, found on a
// screenshot: the frame markers and the red cross over a frame switched off.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

namespace kvtest {

// The middles of the frame markers on the timeline's frame row (white boxes
// in a black outline, 8 by 13 pixels in all) outside `outside`, left to
// right. The play position's line may cross a marker, turning one column's
// black to white and white to black.
std::vector<QPoint> FindFrameMarkers(const QImage& shot, const QRect& outside);

// Pure red pixels (a switched-off frame's cross) within `box`.
int RedPixels(const QImage& shot, const QRect& box);

} // namespace kvtest
