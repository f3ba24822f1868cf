// A bitmap stored inside an archive as a .bmp file image: the 14-byte file
// header, the 40-byte information header, the colour table and the bits. The
// project file keeps every pointer shape this way.
#pragma once

#include "platform/archive.h"
#include "platform/dib.h"

#include <memory>

namespace kv {

// Storing: writes the bitmap (its own bit count, uncompressed); false, and
// nothing written, without a bitmap. Loading: reads one record into bitmap;
// false when the bytes are not a DIB with a 40-byte header whose sizes agree
// with the data present, and the archive is then left where it was. A bitmap
// file header ("BM") and a sound 40-byte header (at most 256 colours, an
// image size that holds the rows) whose colour table or bits the data cuts
// short throw ArchiveException (EndOfFile). Write errors throw
// ArchiveException.
bool bitmap_serialize(std::unique_ptr<Dib>& bitmap, Archive& ar);

// The storing half on a bitmap the caller keeps: false, and nothing written,
// when the bitmap cannot be stored.
bool bitmap_store(const Dib& bitmap, Archive& ar);

} // namespace kv
