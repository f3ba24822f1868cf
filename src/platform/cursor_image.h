// CursorImage: a pointer or icon picture with its hotspot, the stand-in for a
// Windows icon and its icon information.
//
// A monochrome pointer has only a mask: a 1-bit bitmap of twice the pointer's
// height with the AND mask in the upper half and the XOR image in the lower
// half. A colour pointer has a 1-bit AND mask of the pointer's size and a
// 32-bit colour bitmap (blue, green, red, alpha; premultiplied when it comes
// from an ARGB source). Where the AND mask is 1 the screen shows through
// (XORed with the image); where it is 0 the image replaces the screen.
//
// The capture code fills one from the X server's pointer image; the built-in
// arrow and I-beam are drawn here. A CursorImage is a plain value.
#pragma once

#include "platform/dib.h"
#include "platform/geom.h"

#include <cstdint>
#include <memory>

namespace kv {

struct CursorImage {
    bool isIcon = false; // an icon rather than a pointer
    Point hotspot;
    std::unique_ptr<Dib> mask; // 1 bit; never null in a valid image
    std::unique_ptr<Dib> colour; // 32 bits or null (monochrome)

    CursorImage() = default;
    CursorImage(CursorImage&&) = default;
    CursorImage& operator=(CursorImage&&) = default;
    CursorImage(const CursorImage& other);
    CursorImage& operator=(const CursorImage& other);

    // The picture size: the mask's width and, for a monochrome pointer, half
    // its height. (0, 0) without a mask.
    Size size() const;

    // The system pointers, drawn by us: a 32 × 32 black arrow with a white
    // outline, hotspot (0, 0), and a 32 × 32 inverting I-beam (AND mask white
    // throughout), hotspot (16, 16). Both are monochrome.
    static CursorImage arrow();
    static CursorImage ibeam();

    // From width × height pixels of 0xAARRGGBB (premultiplied), top row first:
    // the colour bitmap holds them, the AND mask is 1 where alpha is 0. Null
    // when the size cannot be made.
    static std::unique_ptr<CursorImage> fromArgb32(
        int32_t width, int32_t height, const uint32_t* pixels, Point hotspot);
};

// A bitmap of the pointer's width and twice its height with the AND mask in
// the upper half and the colour image in the lower half (32 bits; mask pixels
// become black or white); for a monochrome pointer a copy of its mask. Null
// when there is no mask.
std::unique_ptr<Dib> StackCursorBitmaps(const CursorImage& info);

} // namespace kv
