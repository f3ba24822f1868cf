/*
 * Turns a palette and a few options into the pop-up's size and a list of cell rectangles, and does
 * the small colour calculations around them. The layout fixes the total size first and then places
 * the cells from top to bottom with one running position, so both halves must use the same
 * heights. The slider alone carries state from one call to the next.
 */
#include "shell/toolbar/colour_popup_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

std::vector<uint32_t> DefaultPalette()
{
    // Row by row: black and greys, the dark colours, the bright ones, the light ones.
    return { 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000,
        0x00FF00, 0x808000, 0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF,
        0xA4A0A0 };
}

uint32_t ObjectColourValue(uint32_t colour, uint8_t alpha)
{
    if (colour == kAutomaticColour)
        return 0;
    // The colour moves up one byte to make room: 0x0000FF with alpha 128 becomes 0x0000FF80.
    return (colour << 8) | alpha;
}

std::map<uint32_t, std::string>& ColorNames()
{
    static std::map<uint32_t, std::string> names;
    return names;
}

std::string CColorButton::Tooltip() const
{
    if (kind != Colour || colour < 0)
        return text;
    const auto c = uint32_t(colour);
    auto named = ColorNames().find(c);
    if (named != ColorNames().end())
        return named->second;
    char hex[32];
    // Red is the lowest byte, so 0xF0CAA6 reads Hex={A6,CA,F0}.
    std::snprintf(hex, sizeof hex, "Hex={%02X,%02X,%02X}", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return hex;
}

ColourPopupLayout LayOutColourPopup(const ColourPopupLook& look)
{
    ColourPopupLayout out;
    const int count = int(look.palette.size());
    // Twenty colours give int(4.47) + 1 = 5 columns, and rounding up gives 24 / 5 = 4 rows. The +
    // 1 also keeps the divisor above zero for an empty palette.
    out.columns = look.columns > 0 ? look.columns : int(std::sqrt(double(count))) + 1;
    out.rows = (count + out.columns - 1) / out.columns;
    const int cw = look.cellWidth, ch = look.cellHeight;
    const int wide = 3 * ch / 2;

    // The 8 is a margin of 4 on each side. Five columns and four rows of 23 give 123 by 100; the
    // two wide buttons add 34 and 30.
    out.width = cw * out.columns + 8;
    out.height = out.rows * ch + 8;
    if (!look.automaticLabel.empty())
        out.height += wide;
    if (!look.dialogLabel.empty())
        out.height += wide - 4;

    const int L = 0, R = out.width, T = 0;
    const int rowStart = L + 4;
    int x = rowStart, y = T + 4;
    auto wideButton = [&](CColorButton cell, int height) {
        // A partly filled palette row is closed first, so that the button does not cover its
        // cells.
        if (x != rowStart) {
            y += ch;
            x = rowStart;
        }
        cell.rect = { rowStart, y, R - 4, y + height - 2 };
        y += height;
        x = rowStart;
        out.cells.push_back(std::move(cell));
    };
    if (!look.automaticLabel.empty()) {
        out.transparency = 0;
        wideButton(
            { CColorButton::Transparency, look.current, look.current == kNoColour, look.automaticLabel, {} },
            wide);
    }
    for (uint32_t colour : look.palette) {
        // With five columns of 23, R + 4 is 127: the fifth cell ends at 119 and stays, a sixth
        // would end at 142 and wraps.
        if (x + cw >= R + 4) {
            y += ch;
            x = rowStart;
        }
        out.cells.push_back(
            { CColorButton::Colour, colour, int64_t(colour) == look.current, {}, { x, y, x + cw, y + ch } });
        x += cw;
    }
    if (!look.dialogLabel.empty())
        wideButton({ CColorButton::Dialog, kNoColour, false, look.dialogLabel, {} }, wide - 4);
    return out;
}

std::optional<uint8_t> TransparencySlider::Move(int x, bool insideButton, int left, int right)
{
    if (!insideButton && !m_tracking)
        return std::nullopt;
    const int clamped = std::clamp(x, left, right);
    const double opacity = right > left ? 1.0 - double(clamped - left) / double(right - left) : 1.0;
    // Leaving the button still allows one more move, clamped to the edge, so a fast drag reaches
    // fully opaque or clear. After that, moves outside are ignored until the pointer is inside
    // again.
    m_tracking = insideButton;
    m_alpha = uint8_t(opacity * 255.0);
    return m_alpha;
}

} // namespace kv
