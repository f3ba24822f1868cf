// SImageItem: a decoded picture file that pictures, button faces and group
// children share, found by its file name in the project's container. It
// holds either a packed image record or, for a GIF file, the animation with
// all its frames, plus the bitmaps built from them for drawing.
//
// Record (Serialize; V the file version): name (archive string), packed size
// n (int), n bytes of the packed image record, GIF size m (int; read only
// when V > 16, always written, 0 without GIF), m bytes of a complete GIF file.
//
// Ownership: the container owns its items; objects point to them. GUI thread
// only, except on an export's own clone.
#pragma once

#include "core/imaging/packed_image.h"
#include "objects/gif_animation.h"
#include "platform/dib.h"
#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Archive;
class Canvas;
class HFBitmap_ex;

class SImageItem {
public:
    SImageItem();
    virtual ~SImageItem();
    SImageItem(const SImageItem&) = delete;
    SImageItem& operator=(const SImageItem&) = delete;

    // Reading drops the cached bitmaps and shows frame 0 again. A GIF part
    // that giflib cannot read is dropped. Throws ArchiveException for a
    // negative size or one beyond the bytes left.
    virtual bool Serialize(Archive& ar, int version);
    // The same name, packed bytes, use count, extra value and animation; no
    // cached bitmaps.
    virtual std::unique_ptr<SImageItem> Clone() const;
    // Draws the picture into the canvas rectangle (x, y, width, height);
    // false when there is nothing to draw.
    virtual bool Draw(Canvas& canvas, int x, int y, int width, int height);
    // The next GIF frame, wrapping to 0; false without GIF.
    virtual bool NextFrame();
    // Shows frame index mod the frame count (a one-frame GIF stays); false without GIF.
    virtual bool SetFrame(int index);
    // Shows the frame for a time since the picture's start; false without GIF
    // or with one frame.
    virtual bool SetFrameByTime(uint32_t ms);
    virtual int GetFrameCount() const;
    virtual int GetCurrentFrame() const;
    // The current frame's duration in ms: delay × 10 + 10; 0 without GIF.
    virtual int GetFrameDuration();
    // The packed image's size, or the GIF's logical screen.
    virtual Size GetSize() const;
    // Builds the cached bitmap when it is missing.
    virtual void CreateBitmap();
    // Builds the SWF bitmaps for the export from the form the export's image
    // pass left in the item (exportFormat). A still picture gets one bitmap
    // whose rectangle is (-2, -2, width × 20 - 2, height × 20 - 2) twips:
    // - encoding 0 (JPEG): the JPEG bytes as they stand;
    // - lossless: the packed record's zlib stream as it stands when it is in
    //   a form the movie takes (8-bit colour-mapped, format 3, with alpha when
    //   the palette has 4-byte entries; 32-bit alpha, red, green, blue,
    //   format 5), else the unpacked picture turned into that 32-bit form.
    //   A 32-bit original keeps its alpha.
    // Before the pass ran (exportFormat all 0) the picture goes in as it is,
    // losslessly. A GIF gets one colour-mapped bitmap with alpha per frame,
    // sized to the frame, from framePixels (built here from the frames when
    // the pass left none). Nothing for a picture that does not unpack.
    virtual void PrepareExport();

    // True when the item holds a packed image or GIF frames.
    bool HasPicture() const { return !packedImage.empty() || gif != nullptr; }

    PackedImage packedImage;
    // The file path the item was loaded from, in its own case.
    std::string name;
    int32_t useCount = 0;
    // Set by the export's image pass: depth, width, height, encoding (1 =
    // lossless), pixel kind.
    std::array<int32_t, 5> exportFormat {};
    int32_t extraValue = 0;
    std::unique_ptr<GifAnimation> gif;
    int currentFrame = 0;
    // Drawing caches: the picture at its size, and scaled to the size last drawn.
    std::unique_ptr<Dib> bitmap;
    std::unique_ptr<Dib> scaledBitmap;
    // The SWF bitmap PrepareExport built; it lives as long as the export's copy.
    std::unique_ptr<HFBitmap_ex> exportBitmap;
    // One buffer per GIF frame (GifFrameBuffer), and the SWF bitmap of each.
    std::vector<std::vector<uint8_t>> framePixels;
    std::vector<std::unique_ptr<HFBitmap_ex>> frameBitmaps;
    // Marks of the container's purge.
    bool used = false;

private:
    void ComposeFrame(int index);
    void PrepareStillExport();
    void PrepareGifExport();
};

// The lossless SWF bitmap of a packed record over (-2, -2, width × 20 - 2,
// height × 20 - 2) twips: its zlib stream unchanged when the movie takes it
// as it stands, else the unpacked picture in a form it takes. `alpha32`: a
// 32-bit result keeps its alpha. Null for a record that does not unpack.
std::unique_ptr<HFBitmap_ex> LosslessBitmap(const PackedImage& packed, bool alpha32);

// Draws the source area of a picture with its per-pixel alpha (premultiplied,
// source over) into the canvas rectangle (x, y, width, height), stretched;
// a source without alpha is copied. Nothing for an empty rectangle.
void DrawImageBlended(Canvas& canvas, int x, int y, int width, int height, const Dib& source, int sourceX,
    int sourceY, int sourceWidth, int sourceHeight);

} // namespace kv
