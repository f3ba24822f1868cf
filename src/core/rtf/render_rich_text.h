// Drawing RTF text into a rectangle of a 32-bit premultiplied bitmap, as the
// colourful notes put their text into their picture: laid out with
// QTextDocument at the rectangle's width and a fixed 96 dpi, in the runs' own
// faces, sizes, colours and paragraph alignment, drawn over the existing
// pixels. Only whole lines that fit the rectangle's height are drawn; text
// outside the bitmap is clipped.
//
// Needs a QGuiApplication (fonts); without one, or with empty bytes, nothing
// is drawn. The bitmap is the caller's; one thread at a time.
#pragma once

#include "platform/dib.h"
#include "platform/geom.h"

#include <cstdint>
#include <span>

namespace kv {

void RenderRichText(Dib& target, const Rect& rect, std::span<const uint8_t> rtf);

// The height in pixels of the lines that fit: the bottom of the last whole
// line of the laid-out text within a rectangle of the given size.
int RichTextFittingHeight(std::span<const uint8_t> rtf, int width, int height);

} // namespace kv
