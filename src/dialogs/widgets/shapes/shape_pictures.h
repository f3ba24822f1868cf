// The pictures beside the type radio buttons of the rectangle and line
// dialogs, drawn by the program: 20 by 19 pixels on a transparent ground.
#pragma once

#include <QPixmap>

namespace kv {

inline constexpr QSize kShapePictureSize { 20, 19 };

// 0 square corners, 1 rounded corners.
QPixmap CornerTypePicture(int cornerType);
// 0 a diagonal line, 1 with an arrow head at its lower end, 2 at both ends.
QPixmap LineTypePicture(int lineType);

} // namespace kv
