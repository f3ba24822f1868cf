// PipeWireStream: one video stream of a PipeWire node received into memory,
// as a screen cast delivers it. It owns its thread loop, context, core and
// stream; the loop thread takes each buffer as it comes and keeps the newest
// picture (the one before goes back to the producer at once), so pictures
// that come faster than they are read cost no copy. A reader may look at the
// newest picture in the stream's own memory instead of copying it
// (showArea()), where the producer shares that memory and has buffers to
// spare. The stream's pointer
// metadata, where the producer sends it, gives the pointer's position and
// its picture whenever that changes.
//
// Producers send a picture when something changed on the screen, not on a
// timer: frameSerial() counts the pictures received, so a reader can tell
// that nothing was drawn since its last look.
//
// Threads: every member may be called from any one thread besides the
// stream's own; the picture and the pointer are guarded by a lock.
#pragma once

#include "platform/cancellation.h"
#include "platform/cursor_image.h"
#include "platform/geom.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_format.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv {

// The pointer as the stream's metadata last placed it, in stream pixels.
struct StreamPointer {
    Point position;
    uint64_t shape = 0; // 1, 2, … for each picture the producer sent
};

class PipeWireStream {
public:
    // Connects to the PipeWire remote behind fd (taken over, closed on
    // failure too) and asks for node's video. Null with a reason in error
    // when the connection or the stream cannot be made.
    static std::unique_ptr<PipeWireStream> connectFd(int fd, uint32_t node, std::string* error);
    // The same through a named remote ("pipewire-0", or a socket path).
    static std::unique_ptr<PipeWireStream> connectRemote(
        const std::string& remote, uint32_t node, std::string* error);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Waits until the first picture has come (the format is then known);
    // false on time-out, once cancel is cancelled, or when the stream failed
    // (see error()). A busy machine may take long over each step towards
    // the picture (linking, the format, the buffers): the time-out counts
    // from the latest step (see progress()), and the wait ends after
    // kMostQuietSpans time-outs at the latest.
    bool waitForFirstFrame(std::chrono::milliseconds timeout, const Cancellation* cancel = nullptr);
    static constexpr int kMostQuietSpans = 6;
    // How far the stream has come towards its pictures, in words, and a
    // count of its steps so far: a caller that waits tells a slow desktop
    // (steps still coming) from one that stands still.
    struct Progress {
        uint64_t steps = 0;
        std::string stage;
    };
    Progress progress() const;
    // Waits until frameSerial() passes serial; false on time-out,
    // cancellation or failure.
    bool waitForFrameAfter(
        uint64_t serial, std::chrono::milliseconds timeout, const Cancellation* cancel = nullptr);

    // The negotiated picture format: size and colour masks at 32 bits.
    ScreenFormat format() const;
    // Pictures received so far.
    uint64_t frameSerial() const;
    // Copies area (stream pixels, inside the picture) of the newest picture
    // into out at (0, 0); out must be 32 bits and large enough. False before
    // the first picture, after a failure, or for an area outside the picture.
    bool copyArea(const Rect& area, PixelBuffer& out) const;
    // Shows area of the newest picture in out: out then reads the stream's
    // own memory, and that picture stays away from the producer until out
    // shows something else or goes. Where that cannot be (memory the
    // producer does not share, too few buffers to keep one, out not exactly
    // area's size or with rows not as far apart as the stream's, as for an
    // area narrower than the picture, or area outside the picture) it
    // copies as copyArea() does, into out's own memory. The same failures as
    // copyArea().
    bool showArea(const Rect& area, PixelBuffer& out);

    // Whether the producer sends pointer metadata at all.
    bool hasPointerMetadata() const;
    // The pointer now; none without metadata or while the pointer is hidden
    // or outside the stream.
    std::optional<StreamPointer> pointer() const;
    // The picture of a shape pointer() reported.
    std::optional<CursorImage> pointerImage(uint64_t shape) const;
    int pointerShapeCount() const;

    // Why the stream stopped working; empty while it works.
    std::string error() const;

    struct Impl;

private:
    friend class PipeWireStreamDriver;
    explicit PipeWireStream(std::unique_ptr<Impl> impl);
    // Shared with the pictures that showArea() lent.
    std::shared_ptr<Impl> m_impl;
};

} // namespace kv
