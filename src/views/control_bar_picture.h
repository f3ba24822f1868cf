// The play-control bar pictures drawn under the movie for bar styles 1 to 3:
// a left part with the play button, a 10-pixel middle slice that is stretched
// over the movie's width and a right part, as BackgroundLayout cuts them.
// Our own drawing, made once per style. GUI thread only.
#pragma once

#include <QImage>

namespace kv {

// The picture of style 1 to 3 (null image for other styles): width left +
// 10 + right part widths, height the style's bar height.
const QImage& ControlBarPicture(int style);

} // namespace kv
