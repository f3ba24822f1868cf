/*
 * Works out how the pixels of a display's default screen are laid out in images. The depth is
 * looked up in the server's list of pixmap formats, because images may use more bits per pixel
 * than the depth has. Screens that fail the checks leave format as it was; the others get either
 * colour masks or, at 8 bits, a palette.
 */
#include "platform/x11/x11_screen_format.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace kv::x11 {

bool readScreenFormat(Display* display, ScreenFormat& format, std::string& error)
{
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    Visual* visual = DefaultVisual(display, screen);

    int bitsPerPixel = 0;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth)
                bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    // A depth missing from the list leaves 0 here and is refused too.
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        error = "the screen's pixels have " + std::to_string(bitsPerPixel) + " bits, which we cannot read";
        return false;
    }
    if (ImageByteOrder(display) != LSBFirst) {
        error = "the X server sends images most significant byte first, which we cannot read";
        return false;
    }

    format = ScreenFormat {};
    format.size = { DisplayWidth(display, screen), DisplayHeight(display, screen) };
    format.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 8) {
        format.redMask = format.greenMask = format.blueMask = 0;
        // The palette of the default colour map, as red, green, blue, flags.
        const int entries = std::min(visual->map_entries, 256);
        std::vector<XColor> colours(size_t(std::max(entries, 0)));
        for (int i = 0; i < entries; ++i)
            colours[size_t(i)].pixel = static_cast<unsigned long>(i);
        if (entries > 0)
            XQueryColors(display, DefaultColormap(display, screen), colours.data(), entries);
        // Room for 256 entries of 4 bytes, so a shorter colour map leaves the rest black. Entry 2
        // fills bytes 8 to 10, and byte 11, its flags, stays 0. X colours have 16 bits a channel,
        // of which the high byte is kept: 0xFFFF becomes 255.
        format.palette.assign(1024, 0);
        for (int i = 0; i < entries; ++i) {
            format.palette[size_t(i) * 4 + 0] = uint8_t(colours[size_t(i)].red >> 8);
            format.palette[size_t(i) * 4 + 1] = uint8_t(colours[size_t(i)].green >> 8);
            format.palette[size_t(i) * 4 + 2] = uint8_t(colours[size_t(i)].blue >> 8);
        }
    } else {
        format.redMask = uint32_t(visual->red_mask);
        format.greenMask = uint32_t(visual->green_mask);
        format.blueMask = uint32_t(visual->blue_mask);
    }
    return true;
}

} // namespace kv::x11
