// Note-skin files (.dim) read from untrusted bytes, then the skin's geometry
// worked out for a few boxes, sides and modes, and the file written again.
#include "objects/skins/dim_bg.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::DimBg skin("/nonexistent", "fuzz.dim");
    skin.LoadFromBytes(std::span<const uint8_t>(data, size));
    for (const kv::Rect box : { kv::Rect { 0, 0, 120, 80 }, kv::Rect { -5, 3, 2, -9 } })
        for (int side = 0; side < 4; ++side)
            for (int mode = 0; mode < 4; ++mode) {
                (void)skin.GetImageSize(box, side, mode);
                (void)skin.GetTextRect(box, side, mode);
                (void)skin.GetArrowTip(box, side, mode, 40);
                (void)skin.ArrowPosFromX(side, mode, INT32_MIN);
                (void)skin.ArrowPosFromY(side, mode, INT32_MAX);
            }
    (void)skin.GetMinSize();
    kv::DimBg again("/nonexistent", "fuzz.dim");
    const std::string text = skin.FileText();
    again.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // Names with quotes or line breaks cannot be written back; everything
    // else reads back the same.
    if (skin.name.find_first_of("\"\r") == std::string::npos
        && skin.imgName.find_first_of("\"\r") == std::string::npos && again.FileText() != text)
        std::abort();
    return 0;
}
