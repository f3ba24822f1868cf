// What rectangles, lines and ellipses share in their defaults and their Edit
// operations: their
// fill and line colours travel to the dialog as 0x00BBGGRR with the alphas
// apart, and come back as colour << 8 | alpha; a confirmed dialog stores the
// colours and the width as the kind's defaults.
#pragma once

#include "objects/object_profile.h"
#include "objects/shap.h"
#include "platform/geom.h"

#include <string_view>

namespace kv {

// Values: a dialog's values with fillColour, fillAlpha, lineColour,
// lineAlpha and lineWidth (object_dialogs.h).
template <class Values> void ShapeStyleToDialog(const Shap& object, Values& values)
{
    values.fillColour = Colour::fromPopupValue(object.fillColor).value;
    values.fillAlpha = Colour::alphaOfPopupValue(object.fillColor);
    values.lineColour = Colour::fromPopupValue(object.lineColor).value;
    values.lineAlpha = Colour::alphaOfPopupValue(object.lineColor);
    values.lineWidth = object.lineWidth;
}

template <class Values> void ShapeStyleFromDialog(Shap& object, const Values& values)
{
    object.fillColor = Colour { values.fillColour }.toPopupValue(values.fillAlpha);
    object.lineColor = Colour { values.lineColour }.toPopupValue(values.lineAlpha);
    object.lineWidth = values.lineWidth;
}

// The kind's defaults for a new object: prefix + "_fcolor", "_lcolor" and
// "_width", each falling back to the object's own value.
inline void LoadShapeDefaults(std::string_view prefix, Shap& object)
{
    object.fillColor = uint32_t(GetObjectProfileInt(prefix, "_fcolor", int(object.fillColor)));
    object.lineColor = uint32_t(GetObjectProfileInt(prefix, "_lcolor", int(object.lineColor)));
    object.lineWidth = GetObjectProfileInt(prefix, "_width", object.lineWidth);
}

// Writes prefix + "_fcolor", "_lcolor", then, when withType, "_type" = type,
// then "_width".
inline void SaveShapeDefaults(std::string_view prefix, const Shap& object, bool withType, int32_t type)
{
    WriteObjectProfileInt(prefix, "_fcolor", int(object.fillColor));
    WriteObjectProfileInt(prefix, "_lcolor", int(object.lineColor));
    if (withType)
        WriteObjectProfileInt(prefix, "_type", type);
    WriteObjectProfileInt(prefix, "_width", object.lineWidth);
}

} // namespace kv
