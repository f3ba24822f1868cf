#include "export/export_images.h"

#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/jpeg_encode.h"
#include "core/util/swf_callback.h"
#include "objects/project_objects.h"
#include "objects/s_image_item.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace kv {

namespace {

// Progress reports from several threads: positions only grow.
class SharedProgress {
public:
    explicit SharedProgress(swf_callback* callback)
        : m_callback(callback)
    {
    }
    void Step()
    {
        if (!m_callback)
            return;
        std::lock_guard guard(m_lock);
        Report([&] { m_callback->SetPos(m_position); });
        ++m_position;
    }
    template <class F> static void Report(F f)
    {
        // A failing progress display must not end the export.
        try {
            f();
        } catch (...) {
        }
    }

private:
    swf_callback* m_callback;
    std::mutex m_lock;
    int m_position = 0;
};

void PrepareSharedImage(SImageItem& item, int passCode, const ActPalette& palette)
{
    if (item.packedImage.empty())
        return;
    const auto header = PackedImageHeader::read(item.packedImage);
    SurfacePtr picture = lossless_decode(item.packedImage);
    if (!header || !picture)
        return; // the old picture stays usable as it is
    const int code = passCode; // button faces take code 1 once buttons mark them
    SurfacePtr converted = surface_reduce_colors(*picture, code, false, palette);
    const Surface& form = converted ? *converted : *picture;
    PackedImage lossless = lossless_encode(form, PACK_ZLIB);
    if (lossless.empty())
        return;
    item.exportFormat = { header->depth, header->width, header->height, 1, code };
    if (header->depth != 32) {
        std::vector<uint8_t> jpeg = jpeg_encode(form, ExportJpegQuality(passCode));
        if (!jpeg.empty() && jpeg.size() < lossless.size()) {
            item.packedImage = std::move(jpeg);
            item.exportFormat[3] = 0;
            return;
        }
    }
    item.packedImage = std::move(lossless);
}

} // namespace

int ExportJpegQuality(int code)
{
    return code == EXPORT_QUALITY_HIGH ? 100 : 40;
}

bool PrepareExportBlock(rect_item& frame, int block, int code, const ActPalette& palette)
{
    std::vector<uint8_t>& data = frame.data[size_t(block)];
    if (frame.kinds[size_t(block)] != BLOCK_PACKED || record_is_export_ready(data, code))
        return false;
    SurfacePtr picture = lossless_decode(data);
    if (!picture)
        return false;
    // Screen pixels are opaque whatever an unused fourth byte holds.
    if (SurfacePtr converted = surface_reduce_colors(*picture, code, true, palette))
        picture = std::move(converted);
    PackedImage lossless = lossless_encode(*picture, PACK_ZLIB);
    if (lossless.size() > kSmallLosslessLimit) {
        data = std::move(lossless);
        return true;
    }
    std::vector<uint8_t> jpeg = jpeg_encode(*picture, ExportJpegQuality(code));
    if (jpeg.empty())
        return false;
    data = std::move(jpeg);
    frame.kinds[size_t(block)] = BLOCK_JPEG;
    return true;
}

bool PrepareExportImages(
    glimpser& copy, int code, const ActPalette& palette, swf_callback* progress, bool video, unsigned threads)
{
    ProjectObjects* objects = projectObjectsOf(copy);
    const size_t imageCount = objects ? objects->Shapes().images.size() : 0;
    if (progress)
        SharedProgress::Report([&] { progress->SetRange(int(copy.frames.size() + imageCount)); });
    SharedProgress steps(progress);
    std::atomic<bool> cancelled = false;

    if (!video) {
        std::atomic<size_t> next = 0;
        auto work = [&] {
            for (;;) {
                if (ProgressCancelled(progress)) {
                    cancelled = true;
                    return;
                }
                const size_t i = next++;
                if (i >= copy.frames.size())
                    return;
                rect_item& frame = *copy.frames[i];
                for (int b = 0; b < frame.count; ++b) {
                    if (ProgressCancelled(progress)) {
                        cancelled = true;
                        return;
                    }
                    PrepareExportBlock(frame, b, code, palette);
                }
                steps.Step();
            }
        };
        if (threads == 0)
            threads = std::max(1u, std::thread::hardware_concurrency());
        threads = unsigned(std::min<size_t>(threads, std::max<size_t>(1, copy.frames.size())));
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        pool.clear();
        if (cancelled)
            return false;
    } else {
        for (size_t i = 0; i < copy.frames.size(); ++i)
            steps.Step();
    }

    if (objects) {
        for (auto& item : objects->Shapes().images) {
            if (ProgressCancelled(progress))
                return false;
            PrepareSharedImage(*item, code, palette);
            steps.Step();
        }
    }
    if (progress)
        SharedProgress::Report([&] { progress->Done(); });
    return true;
}

PackedImage CropPackedBlock(const Rect& rect, const Rect& bounds, std::span<const uint8_t> packed)
{
    const Rect part { rect.left - bounds.left, rect.top - bounds.top, rect.right - bounds.left,
        rect.bottom - bounds.top };
    SurfacePtr picture = lossless_decode_rect(packed, part);
    if (!picture)
        return {};
    return lossless_encode(*picture, PACK_ZLIB);
}

} // namespace kv
