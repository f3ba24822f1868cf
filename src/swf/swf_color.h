// SWFColor: an SWF RGB or RGBA record. Components are 0..255.
#pragma once

#include <cstdint>

namespace kv {

class SWFStream;

class SWFColor {
public:
    // RGB: alpha 255, written as three bytes.
    SWFColor(int r, int g, int b);
    // RGBA: written as four bytes.
    SWFColor(int r, int g, int b, int a);
    // From 0x00BBGGRR (red in the low byte); hasAlpha false ignores the top
    // byte, hasAlpha true takes alpha from it (0xAABBGGRR).
    SWFColor(uint32_t packed, bool hasAlpha);

    // UI8 red, green, blue, and alpha only when the colour has alpha.
    void Write(SWFStream& stream) const;

    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool hasAlpha = false;
};

} // namespace kv
