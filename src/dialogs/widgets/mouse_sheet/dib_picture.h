// A 32-bit picture with straight alpha as a Qt image, for drawing pointer
// pictures in the mouse pages.
#pragma once

#include "platform/dib.h"

#include <QImage>

namespace kv {

QImage QImageOfDib32(const Dib& picture);

} // namespace kv
