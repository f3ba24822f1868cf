/*
 * Stores a bitmap as a file header, an info header, a colour table and bits, and reads the same
 * layout back. When loading finds no bitmap, bitmap_serialize() returns the archive to where it
 * began, so the caller can read those bytes as something else; an exception skips that step.
 */
#include "core/imaging/bitmap_serialize.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/packed_dib.h"

#include <cstring>

namespace kv {

namespace {

bool loadBitmap(std::unique_ptr<Dib>& bitmap, Archive& ar)
{
    constexpr uint64_t kHeaders = BitmapFileHeader::kSize + BitmapInfoHeader::kSize;
    if (ar.remaining() < kHeaders)
        return false;
    std::vector<uint8_t> headers = ar.readBlock(kHeaders);
    auto h = BitmapInfoHeader::read(std::span<const uint8_t>(headers).subspan(BitmapFileHeader::kSize));
    if (!h || h->biSize != BitmapInfoHeader::kSize)
        return false;
    // Has to come before rest is worked out, since a BMP may leave biSizeImage 0 for uncompressed
    // bits.
    if (!dib_fill_sizes(*h))
        return false;
    const uint64_t rest = dib_palette_size(*h) + uint64_t(h->biSizeImage);
    if (ar.remaining() < rest) {
        // A bitmap whose colour table or bits the data cuts short is the end
        // of the data, not a missing bitmap.
        const bool bitmapFile = headers[0] == 'B' && headers[1] == 'M';
        if (bitmapFile && dib_color_count(*h) <= 256 && h->biSizeImage >= h->minimumImageSize())
            throw ArchiveException(
                ArchiveException::Cause::EndOfFile, "bitmap: the data ends inside the picture");
        return false;
    }
    // The packed form has no file header, so the block starts with the info header, written from h
    // to carry the filled-in sizes.
    std::vector<uint8_t> block(BitmapInfoHeader::kSize);
    h->write(block.data());
    std::vector<uint8_t> body = ar.readBlock(rest);
    block.insert(block.end(), body.begin(), body.end());
    auto dib = PackedDib::fromBytes(std::move(block));
    if (!dib)
        return false;
    auto made = dib_to_bitmap(*dib);
    if (!made)
        return false;
    // Assigned only once everything has worked, so a failed load leaves the caller's bitmap as it
    // was.
    bitmap = std::move(made);
    return true;
}

} // namespace

bool bitmap_store(const Dib& bitmap, Archive& ar)
{
    auto dib = dib_from_bitmap(bitmap, BI_RGB, 0);
    if (!dib)
        return false;
    std::vector<uint8_t> bytes = dib_write(*dib);
    ar.writeBytes(bytes.data(), bytes.size());
    return true;
}

bool bitmap_serialize(std::unique_ptr<Dib>& bitmap, Archive& ar)
{
    if (ar.isStoring())
        return bitmap && bitmap_store(*bitmap, ar);
    const uint64_t start = ar.tell();
    if (loadBitmap(bitmap, ar))
        return true;
    ar.seek(start);
    return false;
}

} // namespace kv
