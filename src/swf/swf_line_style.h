// Line styles of shape definitions and their list (indices from 1, 0 means
// "no line"), written with the same extended count as fill styles.
#pragma once

#include "swf/swf_color.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

class FALineStyle {
public:
    FALineStyle() = default;
    FALineStyle(const FALineStyle&) = delete;
    FALineStyle& operator=(const FALineStyle&) = delete;
    virtual ~FALineStyle() = default;
    virtual void Write(SWFStream& stream) const = 0;
};

// Width in twips, then the colour.
class FLineStyle : public FALineStyle {
public:
    FLineStyle(uint16_t width, const SWFColor& colour);
    void Write(SWFStream& stream) const override;

    uint16_t width;
    SWFColor colour;
};

class FMorphLineStyle : public FALineStyle {
public:
    FMorphLineStyle(
        uint16_t startWidth, uint16_t endWidth, const SWFColor& startColour, const SWFColor& endColour);
    void Write(SWFStream& stream) const override;

    uint16_t startWidth;
    uint16_t endWidth;
    SWFColor startColour;
    SWFColor endColour;
};

using FLineStyleList = std::vector<std::unique_ptr<FALineStyle>>;

// The count (extended form) and every style.
void WriteLineStyles(SWFStream& stream, const FLineStyleList& styles);

} // namespace kv
