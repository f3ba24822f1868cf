// ScreenImage: the picture of the whole recorded area at the play position,
// in Format_RGB32, pixel (0, 0) being the capture rectangle's top-left
// corner. Frames are drawn into it block by block; it is never cleared
// between frames, so it always holds what the frames drawn so far left.
//
// An 8-bit recording gets a palette made from its first frame's first block;
// 8-bit blocks without a palette of their own are drawn through it.
//
// Not synchronised: the thread that seeks or plays owns it while it draws.
#pragma once

#include "platform/geom.h"

#include <QImage>
#include <QVector>

#include <cstdint>
#include <vector>

namespace kv {

class glimpser;
class rect_item;
class Surface;

class ScreenImage {
public:
    // A picture of the capture area filled with the colour; false (and no
    // picture) when the area is empty or larger than 9000 pixels either way.
    bool Create(const Rect& capture, Colour fill);
    void Release();
    bool exists() const { return !m_image.isNull(); }

    // Palette from the document's first frame: set when its first block is an
    // 8-bit packed picture with palette entries, else cleared.
    void MakePalette(const glimpser& document);
    bool hasPalette() const { return !m_palette.isEmpty(); }
    const QVector<QRgb>& palette() const { return m_palette; }

    // Draws the frame's blocks in order. A block without data, of an unknown
    // kind or that does not decode ends the frame: the blocks before it stay
    // drawn and the result is false. Parts of blocks outside the capture area
    // are left out.
    bool DrawFrameBlocks(const rect_item& frame);
    // Draws only the given parts (screen pixels) of block b of the frame;
    // false when the block does not decode.
    bool DrawBlockParts(const rect_item& frame, int b, const std::vector<Rect>& parts);
    void Fill(Colour colour);

    const QImage& image() const { return m_image; }
    QImage& image() { return m_image; }
    const Rect& capture() const { return m_capture; }
    // Blocks decoded since the picture was made, for tests and benchmarks.
    uint64_t decodedBlocks() const { return m_decoded; }

    // Copies at most width × height pixels of a decoded block into the
    // picture at (x, y), picture pixels.
    void BlitSurface(const Surface& block, int x, int y, int width, int height);
    // The same from block pixel (bx, by) on.
    void BlitRegion(const Surface& block, int bx, int by, int x, int y, int width, int height);

private:
    QImage m_image;
    Rect m_capture;
    QVector<QRgb> m_palette;
    uint64_t m_decoded = 0;
};

} // namespace kv
