// ScreenGrabber: reads rectangles of the screen into pixel buffers at the
// screen's own depth. Two X11 grabbers implement it (a plain XGetImage one and
// an MIT-SHM one, opened with openX11ImageGrabber and openX11ShmGrabber), and
// MemoryGrabber serves an in-memory screen to tests. The X11 grabbers also
// tell when nothing was drawn in an area, from the server's DAMAGE reports
// where it has that extension.
//
// Threads: a grabber and the buffers it fills are used by one thread at a
// time (the capture thread, or the main thread during the speed test).
#pragma once

#include "platform/geom.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_format.h"

#include <memory>
#include <string>

namespace kv {

// The outcome of a grab. A failed grab was already retried a few times by the
// grabber; the caller decides whether to go on. name is a short error name
// for the message log ("BadMatch", "ShmAttach", "area"), detail a sentence.
// A screen that ended is no failure of the reading: no picture comes any
// more. Ended alone, the desktop stopped sharing it at the user's word (its
// own stop of a screen cast); ended and lost, the shared screen went away by
// itself, which the user is told of.
struct GrabResult {
    bool ok = true;
    std::string name;
    std::string detail;
    bool ended = false;
    bool lost = false;

    static GrabResult failure(std::string name, std::string detail)
    {
        return { false, std::move(name), std::move(detail) };
    }
    static GrabResult end(std::string name, std::string detail)
    {
        return { false, std::move(name), std::move(detail), true };
    }
    static GrabResult lostScreen(std::string name, std::string detail)
    {
        return { false, std::move(name), std::move(detail), true, true };
    }
    explicit operator bool() const { return ok; }
};

class ScreenGrabber {
public:
    // How many times a failing read is tried before grab() gives up.
    static constexpr int kGrabAttempts = 3;

    virtual ~ScreenGrabber() = default;

    virtual const ScreenFormat& format() const = 0;
    // The row order of the buffers createBuffer makes: bottom-up for the
    // XGetImage grabber (the DIB-section role), top-down for the MIT-SHM one.
    virtual RowOrder rowOrder() const = 0;
    // A zeroed buffer at the screen depth in this grabber's row order, the
    // fastest kind for grab(). The caller owns it.
    virtual std::unique_ptr<PixelBuffer> createBuffer(Size size) = 0;

    // Copies area (screen coordinates, inside the screen, not empty) into out
    // with its top-left pixel at (0, 0) of out. out must have the screen's bits
    // per pixel and at least the area's size; any row order works. On failure
    // out's contents are unspecified.
    virtual GrabResult grab(const Rect& area, PixelBuffer& out) = 0;

    // What may have been drawn inside area (screen coordinates) since the
    // previous call: an empty rectangle when nothing was, else a rectangle
    // inside area that holds all of it, so that a recorder can skip the grab
    // of a still screen and compare only where something was drawn. The
    // first call, and grabbers that cannot tell, answer area itself.
    virtual Rect drawnSince(const Rect& area) { return area; }

    // Grabs area at full size into full and a reduced copy (scale 2 or 4) into
    // scaled, whose size must be at least scaledSize(area.size(), scale); see
    // downscalePixels for the rule.
    GrabResult grabScaled(const Rect& area, int scale, PixelBuffer& full, PixelBuffer& scaled);

    static constexpr Size scaledSize(Size area, int scale) { return { area.cx / scale, area.cy / scale }; }

protected:
    // Checks area and out against the screen; a failure names what is wrong.
    GrabResult checkRequest(const Rect& area, const PixelBuffer& out) const;
};

// Reduces the top-left `area` pixels of src into dst (scale 2 or 4; scaledSize(area, scale)
// pixels) by averaging each scale × scale box per colour field (per byte for
// 8-, 24- and 32-bit pixels; per mask field for 16-bit ones). The last column
// and row of dst also take in the remainder of the area that does not fill a
// whole box, so a change anywhere in the area can reach the reduced picture.
// Areas smaller than one box give an empty result.
void downscalePixels(
    const PixelBuffer& src, Size area, int scale, const ScreenFormat& format, PixelBuffer& dst);

// The result of opening a grabber: the grabber, or none and why.
struct GrabberOpenResult {
    std::unique_ptr<ScreenGrabber> grabber;
    std::string error;
    // No grabber because the user declined to share the screen (cancelled
    // the desktop's chooser): no failure, and no other grabber is to ask.
    bool declined = false;
};

// The "GDI" grabber: XGetImage of the root window. An empty display name
// means $DISPLAY.
GrabberOpenResult openX11ImageGrabber(const std::string& displayName = {});
// The "DirectDraw" grabber: XShmGetImage into shared memory. Fails cleanly
// (with a reason) when the server lacks MIT-SHM or cannot attach our segments,
// as across IPC namespaces; the caller then falls back to the other grabber.
GrabberOpenResult openX11ShmGrabber(const std::string& displayName = {});

} // namespace kv
