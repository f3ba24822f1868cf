// The colour pop-up of the colour toolbar buttons, without widgets: its
// cells (CColorButton; the first wide one is the transparency slider), their
// layout, the slider's opacity, the cells' tooltips and the object colour
// value a choice gives. Colours are COLORREF values 0x00BBGGRR; -1 means
// none. Plain values; any thread.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

inline constexpr int64_t kNoColour = -1;
// The colour the transparency button stands for when the pop-up applies it
// to an object without a colour of its own: the object then gets value 0.
inline constexpr uint32_t kAutomaticColour = 0x030201;

// The 20 colours the colour buttons offer: five columns of four rows.
std::vector<uint32_t> DefaultPalette();

// The value an object keeps for a colour and an alpha (255 opaque):
// colour << 8 | alpha, and 0 for the automatic colour.
uint32_t ObjectColourValue(uint32_t colour, uint8_t alpha);

// Colour names for the cells' tooltips; nothing in the program fills it.
std::map<uint32_t, std::string>& ColorNames();

// One cell of the pop-up.
struct CColorButton {
    enum Kind { Colour, Transparency, Dialog, Caption, Separator };
    Kind kind = Colour;
    int64_t colour = kNoColour;
    bool current = false; // shows the pop-up's current colour
    std::string text; // the label of a wide button or caption
    Rect rect; // in the bar's client coordinates

    // The tooltip: a colour cell's name, or "Hex={RR,GG,BB}"; a wide
    // button's or caption's text.
    std::string Tooltip() const;
};

// What the pop-up shows: from the owning button.
struct ColourPopupLook {
    std::vector<uint32_t> palette;
    int columns = -1; // -1: (int)sqrt(count) + 1
    int64_t current = kNoColour;
    std::string automaticLabel; // empty: no transparency button
    std::string dialogLabel; // empty: no colour-dialog button
    int cellWidth = 23;
    int cellHeight = 23;
};

struct ColourPopupLayout {
    int columns = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
    std::vector<CColorButton> cells; // in order: transparency, palette, dialog
    // The transparency button's index; -1 when there is none.
    int transparency = -1;
};

ColourPopupLayout LayOutColourPopup(const ColourPopupLook& look);

// The transparency slider: left edge opaque, right edge clear.
class TransparencySlider {
public:
    explicit TransparencySlider(uint8_t alpha)
        : m_alpha(alpha)
    {
    }
    // A pointer move with the left button held over the bar; the new alpha
    // when it changed the slider (inside the button, or the first move out
    // of it with the last clamped value), none otherwise.
    std::optional<uint8_t> Move(int x, bool insideButton, int left, int right);
    bool tracking() const { return m_tracking; }
    uint8_t alpha() const { return m_alpha; }
    double opacity() const { return m_alpha / 255.0; }

private:
    uint8_t m_alpha;
    bool m_tracking = false;
};

} // namespace kv
