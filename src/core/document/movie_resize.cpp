// glimpser::resize: the whole movie scaled to a new capture size.
#include "core/document/glimpser.h"

#include "core/document/frame_picture.h"
#include "core/document/frame_workers.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_resize.h"

#include <algorithm>
#include <memory>
#include <new>

namespace kv {
namespace {

// A frame's blocks as they will be once the resize is taken.
struct ResizedFrame {
    std::array<Rect, rect_item::kSlots> rects {};
    std::array<PackedImage, rect_item::kSlots> data {};
};

int32_t scaled(int32_t v, double factor)
{
    return int32_t(v * factor);
}

} // namespace

bool glimpser::resize(int width, int height, bool smooth, swf_callback* progress)
{
    const int w = capture_rect.width(), h = capture_rect.height();
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    const double sx = double(width) / w, sy = double(height) / h;
    // The capture rectangle keeps exactly the size asked for; the canvas
    // follows it when it was the same rectangle.
    const Rect capture { scaled(capture_rect.left, sx), scaled(capture_rect.top, sy),
        scaled(capture_rect.left, sx) + width, scaled(capture_rect.top, sy) + height };
    const Rect canvas = canvas_rect == capture_rect
        ? capture
        : Rect { scaled(canvas_rect.left, sx), scaled(canvas_rect.top, sy), scaled(canvas_rect.right, sx),
              scaled(canvas_rect.bottom, sy) };
    if (progress)
        progress->SetRange(int(frames.size()));
    if (w == width && h == height)
        return true;

    try {
        std::vector<ResizedFrame> resized(frames.size());
        // Composing runs here in frame order; scaling and packing each frame's
        // blocks run on the workers, each over its own copy of the picture.
        FrameWorkers workers;
        SurfacePtr work; // the movie's picture so far, at the old size
        for (size_t k = 0; k < frames.size() && !workers.failed(); ++k) {
            if (ProgressCancelled(progress))
                return false;
            if (progress)
                progress->SetPos(int(k));
            const rect_item& frame = *frames[k];
            // A frame switched off is scaled as it shows once it is on again,
            // over the picture so far, which goes on without it.
            const int blocks = frame.storedBlockCount();
            for (int i = 0; i < blocks && !work; ++i)
                work = make_frame_canvas(frame, i, w, h);
            if (blocks == 0)
                continue;
            const Point origin { capture_rect.left, capture_rect.top };
            if (!work || (!frame.isOff() && !compose_frame(*work, frame, origin)))
                return false;
            std::shared_ptr<Surface> snapshot = surface_copy(*work);
            if (!snapshot || (frame.isOff() && !compose_frame_on(*snapshot, frame, origin)))
                return false;
            workers.submit([&, k, snapshot, &result = resized[k]] {
                const rect_item& f = *frames[k];
                SurfacePtr picture = smooth ? surface_resize_smooth(*snapshot, width, height)
                                            : surface_resize_nearest(*snapshot, width, height);
                if (!picture)
                    return false;
                for (int i = 0; i < f.storedBlockCount(); ++i) {
                    const Rect& r = f.rects[size_t(i)];
                    const int L = std::max(0, int(sx * r.left - capture.left - 1));
                    const int T = std::max(0, int(sy * r.top - capture.top - 1));
                    const int BW = std::min(int(r.width() * sx + 2), width - L);
                    const int BH = std::min(int(r.height() * sy + 2), height - T);
                    SurfacePtr part = cut_area(*picture, Rect { L, T, L + BW, T + BH });
                    PackedImage packed = part ? lossless_encode(*part, PACK_ZLIB) : PackedImage {};
                    if (packed.empty())
                        return false;
                    result.rects[size_t(i)] = Rect { capture.left + L, capture.top + T, capture.left + L + BW,
                        capture.top + T + BH };
                    result.data[size_t(i)] = std::move(packed);
                }
                return true;
            });
        }
        if (!workers.finish() || ProgressCancelled(progress))
            return false;

        // Take the result; nothing below allocates.
        for (size_t k = 0; k < frames.size(); ++k) {
            rect_item& frame = *frames[k];
            for (int i = 0; i < frame.storedBlockCount(); ++i) {
                frame.kinds[size_t(i)] = BLOCK_PACKED;
                frame.rects[size_t(i)] = resized[k].rects[size_t(i)];
                frame.data[size_t(i)] = std::move(resized[k].data[size_t(i)]);
            }
        }
        capture_rect = capture;
        canvas_rect = canvas;
        for (mouse_item& s : track.samples) {
            s.x = int16_t(scaled(s.x, sx));
            s.y = int16_t(scaled(s.y, sy));
        }
        objects->scaleObjects(sx, sy);
        if (progress)
            progress->Done();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace kv
