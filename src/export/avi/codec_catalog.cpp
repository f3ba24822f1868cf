/*
 * Makes the compressor list once and keeps it for the life of the process. The first
 * CompressorList() call takes the encoders from AviVideoEncoders(), tries frame sizes on each and
 * drops those that accept none; callers arriving meanwhile wait in call_once.
 * CompressorListReady() tells whether that is over without starting it.
 */
#include "export/avi/codec_catalog.h"

#include "platform/av/avi_writer.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace kv {

bool ProbeCompressorSizes(CompressorItem& item, const EncoderSizeTest& accepts)
{
    static constexpr Size kSizes[] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 1024 } };
    item.max_width = item.max_height = 0;
    for (Size s : kSizes)
        if (accepts(s.cx, s.cy)) {
            // A refused size does not end the search: an encoder that takes 640 × 480 and 1024 ×
            // 768 but not 800 × 600 gets 1024 × 768.
            item.max_width = std::max(item.max_width, s.cx);
            item.max_height = std::max(item.max_height, s.cy);
        }
    item.refuses_odd_width = item.refuses_odd_height = true;
    if (item.max_width == 0 || item.max_height == 0)
        return false;
    // Each test has just one odd side, so a refusal can be put down to that side.
    item.refuses_odd_height = !accepts(64, 49);
    item.refuses_odd_width = !accepts(65, 48);
    return true;
}

namespace {
std::atomic<bool> g_listReady { false };
} // namespace

bool CompressorListReady()
{
    return g_listReady.load();
}

const std::vector<CompressorItem>& CompressorList()
{
    static std::once_flag once;
    static std::vector<CompressorItem> list;
    std::call_once(once, [] {
        CompressorItem uncompressed;
        // This entry is not probed; it keeps the defaults of 1280 × 1024 and no refusals.
        uncompressed.description = "Uncompressed RGB";
        list.push_back(uncompressed);
        for (const VideoEncoderInfo& e : AviVideoEncoders()) {
            CompressorItem item;
            item.encoder = e.name;
            item.description = e.longName;
            if (ProbeCompressorSizes(item, [&](int w, int h) { return VideoEncoderAccepts(e.name, w, h); }))
                list.push_back(item);
        }
        // Set after the last entry, so whoever reads true finds a complete list.
        g_listReady = true;
    });
    return list;
}

std::string CompressorAbout(const CompressorItem& item)
{
    // An empty name marks the uncompressed entry, which has no encoder to look up.
    if (item.encoder.empty())
        return "Uncompressed RGB: 24-bit pictures, blue, green, red.";
    for (const VideoEncoderInfo& e : AviVideoEncoders())
        if (e.name == item.encoder)
            return e.longName + " (" + e.name + ")";
    return item.encoder;
}

} // namespace kv
