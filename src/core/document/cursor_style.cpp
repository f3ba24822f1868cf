/*
 * Turns a pointer style number into the path of its picture in the program folder, and loads that
 * picture as a bitmap or, for the document's own setting, as a 32-bit surface.
 */
#include "core/document/cursor_style.h"

#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "platform/app_services.h"

#include <string>

namespace kv {

std::filesystem::path cursor_style_picture(int style)
{
    return appServices().GetProgramFolder() / "images" / ("cur" + std::to_string(style) + "_0.tga");
}

std::unique_ptr<Dib> load_cursor_style_bitmap(int style)
{
    if (style == 0)
        return nullptr;
    const PackedImage packed = tga_load_file(cursor_style_picture(style));
    return packed.empty() ? nullptr : record_to_bitmap(packed);
}

SurfacePtr glimpser::load_cursor_style()
{
    if (cursor_style == 0)
        return nullptr;
    const PackedImage packed = tga_load_file(cursor_style_picture(cursor_style));
    SurfacePtr picture = packed.empty() ? nullptr : lossless_decode(packed);
    // A file that does not load and a picture that does not decode end alike: the setting falls
    // back to style 0, so later calls return at once.
    if (!picture) {
        cursor_style = 0;
        return nullptr;
    }
    return surface_reduce_colors(*picture, REDUCE_ARGB32, true);
}

} // namespace kv
