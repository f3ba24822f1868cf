// .bmp files, bare packed DIBs and bitmaps stored in project files.
#include "core/imaging/bitmap_serialize.h"
#include "core/imaging/bmp_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto dib = kv::dib_read(bytes)) {
        (void)kv::dib_create_palette(*dib);
        // Converting is linear in the announced size, which a few bytes of
        // run-length data can make large; keep each run short (a harness
        // limit, not a rule of the reader).
        const int64_t pixels = int64_t(dib->header().biWidth) * std::abs(int64_t(dib->header().biHeight));
        auto bitmap = pixels <= (int64_t(1) << 20) ? kv::dib_to_bitmap(*dib) : nullptr;
        if (bitmap) {
            auto target = kv::Dib::create(16, 16, 24);
            kv::dib_draw(*target, 0, 0, 16, 16, *dib, 0, 0);
        }
    }
    // The same bound for records in an archive: width and height sit at bytes 18 and 22.
    if (size >= 26) {
        const int64_t w = int32_t(kv::readLe32(data + 18)), h = int32_t(kv::readLe32(data + 22));
        if (w * std::abs(h) > (int64_t(1) << 20))
            return 0;
    }
    kv::Archive ar = kv::Archive::forReading(bytes);
    std::unique_ptr<kv::Dib> bitmap;
    try {
        while (ar.remaining() > 0 && kv::bitmap_serialize(bitmap, ar)) { }
    } catch (const kv::ArchiveException&) {
    }
    return 0;
}
