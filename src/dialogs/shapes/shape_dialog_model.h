// What the four shape dialogs (rectangle, line, ellipse, loading bar) hold
// while they are open, without any widget: the colours of their colour
// buttons with the alphas they keep, the widths of their line-width lists and
// the choice of their picture radio buttons. The dialog widgets show and edit
// one of these; the values come in and go back through the objects layer's
// dialog values (object_dialogs.h).
//
// Opening corrects what is out of range: a width into 1..6, a corner type
// into 0..1, a line type into 0..2; the corrected values are what OK gives
// back. Colours are 0x00BBGGRR, alphas 0..255 (255 opaque).
#pragma once

#include "objects/object_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr int32_t kMinLineWidth = 1;
inline constexpr int32_t kMaxLineWidth = 6;

// One colour button: its colour and alpha, and whether the dialog keeps an
// alpha for it (the loading bar's buttons keep none: their colours are opaque).
struct ColourSlot {
    uint32_t colour = 0;
    uint8_t alpha = 255;
    bool keepsAlpha = true;
};

class ShapeDialogModel {
public:
    enum Kind { Rect, Line, Ellips, LoadingBar };
    // The colour buttons, in the order of `colours`: the rectangle, line and
    // ellipse dialogs have fill then line; the loading bar has rectangle
    // fill, rectangle line, bar fill, bar line.
    enum Slot : size_t { FillSlot = 0, LineSlot = 1, BarFillSlot = 2, BarLineSlot = 3 };

    static ShapeDialogModel ForRect(const RectDialogValues& values);
    static ShapeDialogModel ForLine(const LineDialogValues& values);
    static ShapeDialogModel ForEllips(const EllipsDialogValues& values);
    static ShapeDialogModel ForLoadingBar(const LoadingBarDialogValues& values);

    // The dialog's values after OK. Each asks for the kind the model was made
    // for; the alphas of the loading bar come back as 255.
    void ToValues(RectDialogValues& values) const;
    void ToValues(LineDialogValues& values) const;
    void ToValues(EllipsDialogValues& values) const;
    void ToValues(LoadingBarDialogValues& values) const;

    // The colour dialog of a button opens with its colour and its alpha, or
    // 255 where the dialog keeps none.
    ColourSlot Preset(size_t slot) const;
    // The colour dialog was confirmed with the colour and alpha (above 255
    // taken as 255): the button takes the colour, and the alpha when it
    // keeps one.
    void ColourChosen(size_t slot, uint32_t colour, int alpha);
    // A line-width list's selection changed to the item (0 for width 1); no
    // selection (-1) leaves the width as it is.
    void WidthSelected(size_t list, int index);
    // A picture radio button was checked (0 for the first).
    void ChoiceSelected(int index);

    Kind kind = Rect;
    std::vector<ColourSlot> colours;
    std::vector<int32_t> widths; // one per line-width list, 1..6
    int32_t choice = 0; // corner or line type
    int32_t choiceCount = 0; // radio buttons; 0 for none
};

// A width corrected into 1..6.
int32_t ClampLineWidth(int32_t width);

} // namespace kv
