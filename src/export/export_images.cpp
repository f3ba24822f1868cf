#include "export/export_images.h"

#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/jpeg_encode.h"
#include "core/util/swf_callback.h"
#include "objects/project_objects.h"
#include "objects/s_image_item.h"
#include "platform/app_services.h"
#include "platform/usable_cores.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>

#include <zlib.h>

namespace kv {

namespace {

// Progress reports from several threads: positions only grow. Given the
// count of blocks the pass has packed, each step also says what the pass is
// doing: packing pictures, or reading those packed before from the cache.
class SharedProgress {
public:
    explicit SharedProgress(swf_callback* callback, const std::atomic<uint64_t>* packed = nullptr)
        : m_callback(callback)
        , m_packed(packed)
    {
    }
    void Step()
    {
        if (!m_callback)
            return;
        std::lock_guard guard(m_lock);
        if (m_packed) {
            const uint64_t packed = *m_packed;
            const int doing = packed != m_packedBefore ? 1 : 0;
            m_packedBefore = packed;
            if (doing != m_doing) {
                m_doing = doing;
                const std::string format
                    = Translated(doing ? "Packing pictures (%d/%d)" : "Reading packed pictures (%d/%d)");
                Report(m_callback, [&](swf_callback& p) { p.SetFormat(format.c_str()); });
            }
        }
        Report(m_callback, [&](swf_callback& p) { p.SetPos(m_position); });
        ++m_position;
    }

private:
    swf_callback* m_callback;
    const std::atomic<uint64_t>* m_packed;
    std::mutex m_lock;
    int m_position = 0;
    uint64_t m_packedBefore = 0;
    int m_doing = -1; // 1 packing, 0 reading, -1 not said yet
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

// The method a lossless form is packed with. libdeflate's stronger search
// pays on pictures of a byte per pixel (about 0.91 of zlib 9's size on
// text); on full-colour ones zlib 9 is as small or smaller at the levels the
// first export can afford (smooth gradients, each row a shifted copy of the
// one above), and its search cut to a quarter takes less than half the time
// for 0.3 to 0.4 % more bytes, so those take that.
uint8_t MethodFor(const Surface& form, uint8_t method)
{
    return method == PACK_DEFLATE && form.depth() > 8 ? uint8_t(PACK_ZLIB_SHORT) : method;
}

} // namespace

int ExportJpegQuality(int code)
{
    return code == EXPORT_QUALITY_HIGH ? 100 : 40;
}

std::optional<CachedBlock> ExportBlockForm(
    std::span<const uint8_t> record, int code, const ActPalette& palette, uint8_t method)
{
    SurfacePtr picture = lossless_decode(record);
    if (!picture)
        return std::nullopt;
    // A block of 256 colours or fewer keeps them exactly as 8-bit indices
    // into a table of its own: a quarter of the bytes to compress, and a
    // smaller movie. One whose table form is that small is judged by its
    // full-colour form below, as before.
    if (code == EXPORT_QUALITY_HIGH)
        if (SurfacePtr few = surface_exact_palette(*picture)) {
            PackedImage indexed = lossless_encode(*few, MethodFor(*few, method));
            if (indexed.size() > kSmallLosslessLimit)
                return CachedBlock { BLOCK_PACKED, std::move(indexed) };
        }
    // Screen pixels are opaque whatever an unused fourth byte holds.
    if (SurfacePtr converted = surface_reduce_colors(*picture, code, true, palette))
        picture = std::move(converted);
    PackedImage lossless = lossless_encode(*picture, MethodFor(*picture, method));
    if (lossless.size() > kSmallLosslessLimit)
        return CachedBlock { BLOCK_PACKED, std::move(lossless) };
    std::vector<uint8_t> jpeg = jpeg_encode(*picture, ExportJpegQuality(code));
    if (jpeg.empty())
        return std::nullopt;
    return CachedBlock { BLOCK_JPEG, std::move(jpeg) };
}

BlockKey ExportBlockKey(std::span<const uint8_t> record, int code, const ActPalette& palette)
{
    // Everything besides the record that decides the form's bytes: the
    // encoders (their libraries' versions too) and their settings.
    static const std::string encoders = pack_deflate_name() + " (8-bit); zlib " + zlibVersion() + " level "
        + std::to_string(PACK_ZLIB) + " chain " + std::to_string(kShortChain) + " (full colour); "
        + JpegEncoderName();
    // Hashed in parts: the record, most of the bytes, is not copied.
    std::array<uint8_t, 20> settings {};
    size_t at = 0;
    for (uint32_t v : { BlockCache::kVersion, uint32_t(code), uint32_t(ExportJpegQuality(code)),
             uint32_t(kSmallLosslessLimit), uint32_t(encoders.size()) })
        for (int i = 0; i < 4; ++i)
            settings[at++] = uint8_t(v >> (8 * i));
    return BlockCache::Hash({ settings,
        std::span(reinterpret_cast<const uint8_t*>(encoders.data()), encoders.size()), palette, record });
}

namespace {

// The width and height a lossless record's header gives.
std::optional<Size> recordSize(std::span<const uint8_t> record)
{
    const auto h = PackedImageHeader::read(record);
    return h ? std::optional<Size>(Size { h->width, h->height }) : std::nullopt;
}

// True when a form taken from the cache can go into a movie of the code in
// the record's place, as far as its header tells: the bytes themselves are
// checked once (FormUnpacks).
bool FormFits(const CachedBlock& form, std::span<const uint8_t> record, int code)
{
    const std::optional<Size> size = recordSize(record);
    if (!size)
        return false;
    if (form.kind == BLOCK_PACKED)
        return form.data.size() > kSmallLosslessLimit && record_is_export_ready(form.data, code)
            && recordSize(form.data) == size;
    return form.kind == BLOCK_JPEG && form.data.size() > 4 && form.data[0] == 0xFF && form.data[1] == 0xD8
        && jpeg_picture_size(form.data) == size;
}

// True when the form's bytes are whole: a packed stream that unpacks to the
// size its header claims (with zlib's checksum), a JPEG that decodes to its
// end marker.
bool FormUnpacks(const CachedBlock& form)
{
    if (form.kind == BLOCK_PACKED)
        return lossless_unpacks(form.data);
    const size_t n = form.data.size();
    return form.kind == BLOCK_JPEG && n > 4 && form.data[n - 2] == 0xFF && form.data[n - 1] == 0xD9
        && jpeg_decode(form.data) != nullptr;
}

bool ApplyForm(rect_item& frame, int block, std::optional<CachedBlock> form)
{
    if (!form)
        return false;
    frame.data[size_t(block)] = std::move(form->data);
    frame.kinds[size_t(block)] = form->kind;
    return true;
}

// The export forms of one pass: each distinct record is made once (or taken
// from the cache); a thread that meets it again waits for that one and
// copies the finished block, which its maker never touches again.
class PassForms {
public:
    PassForms(int code, const ActPalette& palette, BlockCache* cache, std::atomic<uint64_t>& packed)
        : m_code(code)
        , m_palette(palette)
        , m_cache(cache)
        , m_packed(packed)
    {
    }

    // True when the block now has its export form.
    bool Prepare(rect_item& frame, int block)
    {
        const BlockKey key = ExportBlockKey(frame.data[size_t(block)], m_code, m_palette);
        std::unique_lock lock(m_lock);
        auto [at, first] = m_made.try_emplace(key);
        if (!first) {
            auto made = at->second;
            lock.unlock();
            const Made source = made.get();
            if (!source.frame)
                return false;
            frame.data[size_t(block)] = source.frame->data[size_t(source.block)];
            frame.kinds[size_t(block)] = source.frame->kinds[size_t(source.block)];
            return true;
        }
        std::promise<Made> promise;
        at->second = promise.get_future().share();
        lock.unlock();
        try {
            std::optional<CachedBlock> form
                = m_cache ? FindExportForm(*m_cache, key, frame.data[size_t(block)], m_code) : std::nullopt;
            if (!form) {
                ++m_packed;
                form = ExportBlockForm(frame.data[size_t(block)], m_code, m_palette);
                if (form && m_cache)
                    m_cache->Store(key, *form);
            }
            const bool made = ApplyForm(frame, block, std::move(form));
            promise.set_value(made ? Made { &frame, block } : Made {});
            return made;
        } catch (...) {
            promise.set_exception(std::current_exception());
            throw;
        }
    }

private:
    struct Made {
        const rect_item* frame = nullptr; // none: the block stays as it was
        int block = 0;
    };
    struct KeyHash {
        size_t operator()(const BlockKey& k) const
        {
            size_t h;
            std::memcpy(&h, k.data(), sizeof h);
            return h;
        }
    };

    const int m_code;
    const ActPalette& m_palette;
    BlockCache* m_cache;
    std::atomic<uint64_t>& m_packed; // blocks packed, not taken from the cache
    std::mutex m_lock;
    std::unordered_map<BlockKey, std::shared_future<Made>, KeyHash> m_made;
};

bool NeedsForm(const rect_item& frame, int block, int code)
{
    return frame.kinds[size_t(block)] == BLOCK_PACKED
        && !record_is_export_ready(frame.data[size_t(block)], code);
}

// Gives block b of the frame its export form; false when its packed data is
// damaged (it does not decode, or, already in the export form, which the
// movie takes as it is, its stream does not unpack): the block is then
// emptied, so that the movie leaves it out and the picture before shows.
bool PrepareOrEmpty(PassForms& forms, rect_item& frame, int b, int code)
{
    std::vector<uint8_t>& data = frame.data[size_t(b)];
    if (frame.kinds[size_t(b)] != BLOCK_PACKED || data.empty())
        return true;
    if (NeedsForm(frame, b, code) ? forms.Prepare(frame, b) : lossless_unpacks(data))
        return true;
    if (lossless_unpacks(data))
        return true; // whole, but its form could not be made: it stays as it was
    std::vector<uint8_t>().swap(data);
    return false;
}

} // namespace

std::optional<CachedBlock> FindExportForm(
    const BlockCache& cache, const BlockKey& key, std::span<const uint8_t> record, int code)
{
    std::optional<CachedBlock> form = cache.Find(key, FormUnpacks);
    if (form && !FormFits(*form, record, code))
        return std::nullopt;
    return form;
}

bool PrepareExportBlock(rect_item& frame, int block, int code, const ActPalette& palette, uint8_t method)
{
    if (!NeedsForm(frame, block, code))
        return false;
    return ApplyForm(frame, block, ExportBlockForm(frame.data[size_t(block)], code, palette, method));
}

bool PrepareExportImages(glimpser& copy, int code, const ActPalette& palette, swf_callback* progress,
    bool video, unsigned threads, BlockCache* cache, int* damagedFrames)
{
    ProjectObjects* objects = projectObjectsOf(copy);
    const size_t imageCount = objects ? objects->Shapes().images.size() : 0;
    Report(progress, [&](swf_callback& p) { p.SetRange(int(copy.frames.size() + imageCount)); });
    std::atomic<uint64_t> packed = 0;
    SharedProgress steps(progress, video ? nullptr : &packed);
    std::atomic<bool> cancelled = false;
    std::atomic<int> damaged = 0;

    if (!video) {
        PassForms forms(code, palette, cache, packed);
        std::atomic<size_t> next = 0;
        // The first failure of any thread ends the pass; the others stop at
        // their next frame, and the failure goes to the caller once all have.
        std::mutex failureLock;
        std::exception_ptr failure;
        std::atomic<bool> failed = false;
        auto work = [&] {
            for (;;) {
                if (failed)
                    return;
                if (ProgressCancelled(progress)) {
                    cancelled = true;
                    return;
                }
                const size_t i = next++;
                if (i >= copy.frames.size())
                    return;
                rect_item& frame = *copy.frames[i];
                bool whole = true;
                for (int b = 0; b < frame.count; ++b) {
                    if (ProgressCancelled(progress)) {
                        cancelled = true;
                        return;
                    }
                    whole = PrepareOrEmpty(forms, frame, b, code) && whole;
                }
                damaged += whole ? 0 : 1;
                steps.Step();
            }
        };
        auto guarded = [&] {
            try {
                work();
            } catch (...) {
                std::lock_guard hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        };
        if (threads == 0)
            threads = usableCores();
        threads = unsigned(std::min<size_t>(threads, std::max<size_t>(1, copy.frames.size())));
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(guarded);
        guarded();
        pool.clear();
        if (failure)
            std::rethrow_exception(failure);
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
    if (cache)
        cache->Trim();
    if (damagedFrames)
        *damagedFrames = damaged;
    Report(progress, [](swf_callback& p) { p.Done(); });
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
