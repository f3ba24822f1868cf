// Recorded blocks of a project file as the SWF export takes them: the image
// pass re-encodes them for both qualities and the movie driver turns them
// into bitmap tags. Input: one kind byte, then the block's bytes.
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "export/export_images.h"
#include "export/export_swf_bitmaps.h"

#include <cstdint>
#include <filesystem>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::filesystem::path movie = std::filesystem::temp_directory_path()
        / ("kv-export-block-fuzz-" + std::to_string(::getpid()) + ".swf");
    const std::vector<uint8_t> block(data + 1, data + size);
    kv::Rect bounds { 0, 0, 8, 8 };
    if (auto h = kv::PackedImageHeader::read(block); h && h->width > 0 && h->height > 0)
        bounds = { 0, 0, std::min<int>(h->width, 2000), std::min<int>(h->height, 2000) };
    (void)kv::CropPackedBlock({ 1, 1, 5, 6 }, bounds, block);
    for (int code : { kv::EXPORT_QUALITY_HIGH, kv::EXPORT_QUALITY_LOW }) {
        kv::glimpser project;
        project.canvas_rect = project.capture_rect = bounds;
        auto frame = std::make_unique<kv::rect_item>();
        frame->count = 1;
        frame->kinds[0] = data[0];
        frame->rects[0] = bounds;
        frame->data[0] = block;
        project.frames.push_back(std::move(frame));
        kv::PrepareExportBlock(*project.frames[0], 0, code, kv::builtin_palette_windows());
        (void)kv::ExportSwfBitmaps(movie, project, nullptr);
    }
    std::error_code ec;
    std::filesystem::remove(movie, ec);
    return 0;
}
