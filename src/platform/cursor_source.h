// CursorSource: the pointer as the capture engine samples it: where it is,
// which shape it shows (a handle that stays the same while the shape does),
// and the picture of each shape.
//
// The X server can only describe the shape that is current, so a source takes
// a snapshot of a shape's picture the first time current() sees its handle;
// image() answers from those snapshots. The X11 source keys shapes by the
// XFixes cursor serial, the same handle the input hook library reports.
//
// Thread-safe: the capture thread samples while the GUI thread asks for the
// position of a key press.
#pragma once

#include "platform/cursor_image.h"
#include "platform/geom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv {

struct PointerState {
    Point position; // on the root window
    uint64_t handle = 0; // the shape's handle, 0 when unknown
};

class CursorSource {
public:
    virtual ~CursorSource() = default;
    // The pointer now; none when it cannot be read.
    virtual std::optional<PointerState> current() = 0;
    // The picture of a shape current() has seen; none for an unknown handle.
    virtual std::optional<CursorImage> image(uint64_t handle) const = 0;
    // Whether the shape is the text-insertion (I-beam) pointer.
    virtual bool isIBeam(uint64_t handle) const = 0;
    // Distinct shapes seen so far.
    virtual int shapeCount() const = 0;
};

// The pointer of an X display through XFixes; null (with a reason in error)
// when the display cannot be opened or lacks XFixes. Empty name: $DISPLAY.
std::unique_ptr<CursorSource> openX11CursorSource(
    const std::string& displayName, std::string* error = nullptr);

} // namespace kv
