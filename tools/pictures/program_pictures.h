// The program's pictures that are not toolbar strips: the application icon,
// the tray animation and the splash picture. Each function returns a new
// picture; they need a QGuiApplication (fonts) and run on its thread.
#pragma once

#include <QImage>

namespace kvtools {

// The application icon: a rounded blue tile holding a screen with a red
// recording light. ARGB32, size x size pixels.
QImage applicationIcon(int size);

// Number of tray pictures and the step between their file numbers
// (ui3/16x16/0.png, 20.png, ..., 340.png).
constexpr int kTrayFrames = 18;
constexpr int kTrayFileStep = 20;

// Tray picture `frame` (0 to kTrayFrames - 1) of the recording animation,
// 16 x 16 ARGB32: the recording light pulses and a highlight runs round the
// lens once per cycle.
QImage trayFrame(int frame);

// The splash picture with the product name, 480 x 300, opaque RGB32.
QImage splashPicture();

} // namespace kvtools
