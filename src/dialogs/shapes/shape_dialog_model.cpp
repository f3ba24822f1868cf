/*
 * Turns the values of four kinds of shape into one common model and back. Every For function ends
 * in Make, which brings the widths and the choice into range once; ColourChosen, WidthSelected and
 * ChoiceSelected then keep those ranges, so the ToValues functions copy without checking. Colours
 * and widths are reached with at(), so a slot or list the model does not hold throws
 * std::out_of_range.
 */
#include "dialogs/shapes/shape_dialog_model.h"

#include <algorithm>

namespace kv {

int32_t ClampLineWidth(int32_t width)
{
    return std::clamp(width, kMinLineWidth, kMaxLineWidth);
}

namespace {

ShapeDialogModel Make(ShapeDialogModel::Kind kind, std::vector<ColourSlot> colours,
    std::vector<int32_t> widths, int32_t choice, int32_t choiceCount)
{
    ShapeDialogModel model;
    model.kind = kind;
    model.colours = std::move(colours);
    for (int32_t& w : widths)
        w = ClampLineWidth(w);
    model.widths = std::move(widths);
    model.choiceCount = choiceCount;
    // With three choices a stored 7 becomes 2 and -1 becomes 0. Without choices the upper bound
    // would be -1, below the lower one, which std::clamp does not allow, so 0 is taken directly.
    model.choice = choiceCount > 0 ? std::clamp(choice, 0, choiceCount - 1) : 0;
    return model;
}

uint32_t Rgb(uint32_t colour)
{
    // 0xFF112233 becomes 0x00112233: the top byte is dropped because the alpha is held apart in
    // the slot.
    return colour & 0x00FFFFFF;
}

// The fill and line colours with their alphas and the first width.
template <class Values> void StyleTo(const ShapeDialogModel& model, Values& v)
{
    v.fillColour = model.colours.at(ShapeDialogModel::FillSlot).colour;
    v.fillAlpha = model.colours.at(ShapeDialogModel::FillSlot).alpha;
    v.lineColour = model.colours.at(ShapeDialogModel::LineSlot).colour;
    v.lineAlpha = model.colours.at(ShapeDialogModel::LineSlot).alpha;
    v.lineWidth = model.widths.at(0);
}

template <class Values> std::vector<ColourSlot> StyleSlots(const Values& v)
{
    return { { Rgb(v.fillColour), v.fillAlpha, true }, { Rgb(v.lineColour), v.lineAlpha, true } };
}

} // namespace

ShapeDialogModel ShapeDialogModel::ForRect(const RectDialogValues& v)
{
    return Make(Rect, StyleSlots(v), { v.lineWidth }, v.cornerType, 2);
}

ShapeDialogModel ShapeDialogModel::ForLine(const LineDialogValues& v)
{
    return Make(Line, StyleSlots(v), { v.lineWidth }, v.lineType, 3);
}

ShapeDialogModel ShapeDialogModel::ForEllips(const EllipsDialogValues& v)
{
    return Make(Ellips,
        { { Rgb(v.fillColour), v.fillAlpha, true }, { Rgb(v.lineColour), v.lineAlpha, true } },
        { v.lineWidth }, 0, 0);
}

ShapeDialogModel ShapeDialogModel::ForLoadingBar(const LoadingBarDialogValues& v)
{
    // keepsAlpha is false here, so ColourChosen leaves these four alphas at 255; the choice count
    // of 0 makes ChoiceSelected ignore every index.
    return Make(LoadingBar,
        { { Rgb(v.rectFillColour), 255, false }, { Rgb(v.rectLineColour), 255, false },
            { Rgb(v.barFillColour), 255, false }, { Rgb(v.barLineColour), 255, false } },
        { v.rectLineWidth, v.barLineWidth }, 0, 0);
}

void ShapeDialogModel::ToValues(RectDialogValues& v) const
{
    v.cornerType = choice;
    StyleTo(*this, v);
}

void ShapeDialogModel::ToValues(LineDialogValues& v) const
{
    v.lineType = choice;
    StyleTo(*this, v);
}

void ShapeDialogModel::ToValues(EllipsDialogValues& v) const
{
    StyleTo(*this, v);
}

void ShapeDialogModel::ToValues(LoadingBarDialogValues& v) const
{
    v.rectFillColour = colours.at(FillSlot).colour;
    v.rectLineColour = colours.at(LineSlot).colour;
    v.barFillColour = colours.at(BarFillSlot).colour;
    v.barLineColour = colours.at(BarLineSlot).colour;
    v.rectLineWidth = widths.at(0);
    v.barLineWidth = widths.at(1);
}

ColourSlot ShapeDialogModel::Preset(size_t slot) const
{
    ColourSlot preset = colours.at(slot);
    if (!preset.keepsAlpha)
        preset.alpha = 255;
    return preset;
}

void ShapeDialogModel::ColourChosen(size_t slot, uint32_t colour, int alpha)
{
    ColourSlot& s = colours.at(slot);
    s.colour = Rgb(colour);
    // Clamped before the narrowing: a plain cast would turn 300 into 44.
    if (s.keepsAlpha)
        s.alpha = uint8_t(std::clamp(alpha, 0, 255));
}

void ShapeDialogModel::WidthSelected(size_t list, int index)
{
    // Item 0 is width 1 and item 5 is width 6; -1 and 6 are ignored, so the width stays in the
    // range Make set.
    if (index >= 0 && index < kMaxLineWidth)
        widths.at(list) = index + 1;
}

void ShapeDialogModel::ChoiceSelected(int index)
{
    if (index >= 0 && index < choiceCount)
        choice = index;
}

} // namespace kv
