// The current frame as a picture for other programs: the recorded screen of
// the capture area at the play position with the objects of the view's
// scene visible now and, in the movie scene with the pointer shown, the
// pointer, all at 100 % whatever the view's zoom. Also the conversions
// between such pictures and 24-bit bitmaps, for bitmap files. GUI thread
// only (objects draw through the renderer).
#pragma once

#include <QImage>

#include <filesystem>
#include <memory>

namespace kv {

class Dib;
class ViewCore;

// The frame picture, RGB32 of the capture rectangle's size; a null image
// without a document or screen image. The core's zoom is 100 while the
// objects are drawn and is put back after.
QImage FrameBitmap(ViewCore& core);

// A 24-bit bitmap of the picture (alpha dropped); null for a null image or
// one too large for a bitmap.
std::unique_ptr<Dib> DibOfImage(const QImage& image);

// Writes the picture as a 24-bit .bmp file (through a temporary file beside
// it); false when it cannot be made or written.
bool SaveImageAsBitmapFile(const QImage& image, const std::filesystem::path& path);

} // namespace kv
