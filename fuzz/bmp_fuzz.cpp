// .bmp files, bare packed DIBs and bitmaps stored in project files.
#include "core/imaging/bitmap_serialize.h"
#include "core/imaging/bmp_file.h"

#include <cstdint>

// Takes the same bytes twice, first as a DIB that is drawn only if it converts to a bitmap, then
// as an archive of serialized bitmaps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto dib = kv::dib_read(bytes)) {
        (void)kv::dib_create_palette(*dib);
        if (kv::dib_to_bitmap(*dib)) {
            auto target = kv::Dib::create(16, 16, 24);
            kv::dib_draw(*target, 0, 0, 16, 16, *dib, 0, 0);
        }
    }
    kv::Archive ar = kv::Archive::forReading(bytes);
    std::unique_ptr<kv::Dib> bitmap;
    try {
        // One bitmap pointer serves every round; a false result ends the loop even with bytes
        // left.
        while (ar.remaining() > 0 && kv::bitmap_serialize(bitmap, ar)) { }
    } catch (const kv::ArchiveException&) {
    }
    return 0;
}
