/*
 * Turns .bmp bytes into one owned packed block (40-byte header, 4-byte colour entries, bits) and
 * back. Reading first settles where the header, table and bits lie, checks those ranges against
 * the file, and only then allocates and copies. Saving puts a fresh file header before the block
 * as it stands.
 */
#include "core/imaging/bmp_file.h"

#include "core/imaging/file_bytes.h"

#include <cstring>

namespace kv {

std::optional<PackedDib> dib_read(std::span<const uint8_t> file)
{
    uint64_t pos = 0;
    uint64_t bitsOffset = 0;
    if (file.size() >= BitmapFileHeader::kSize && file[0] == 'B' && file[1] == 'M') {
        bitsOffset = BitmapFileHeader::read(file)->bfOffBits;
        pos = BitmapFileHeader::kSize;
    }
    if (file.size() < pos + 4)
        return std::nullopt;
    const uint32_t headerSize = readLe32(&file[pos]);
    std::optional<BitmapInfoHeader> h;
    const bool core = headerSize == BitmapInfoHeader::kCoreSize;
    if (core)
        h = BitmapInfoHeader::readCore(file.subspan(pos));
    else if (headerSize == BitmapInfoHeader::kSize)
        h = BitmapInfoHeader::read(file.subspan(pos));
    if (!h)
        return std::nullopt;
    pos += headerSize;
    if (!dib_fill_sizes(*h))
        return std::nullopt;

    const uint64_t colours = dib_color_count(*h);
    const uint64_t entrySize = core ? 3 : 4;
    if (file.size() - pos < colours * entrySize)
        return std::nullopt;
    // A bare DIB has no stored offset, and a file header may hold 0: the bits then follow the
    // table directly.
    if (bitsOffset == 0)
        bitsOffset = pos + colours * entrySize;
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (bitsOffset > file.size() || file.size() - bitsOffset < h->biSizeImage)
        return std::nullopt;

    // Zero filling matters for 3-byte entries: the copy below leaves their fourth byte untouched.
    std::vector<uint8_t> block(BitmapInfoHeader::kSize + size_t(colours) * 4 + h->biSizeImage, 0);
    h->write(block.data());
    uint8_t* table = block.data() + BitmapInfoHeader::kSize;
    for (uint64_t i = 0; i < colours; ++i)
        std::memcpy(table + i * 4, &file[pos + i * entrySize], size_t(entrySize));
    std::memcpy(table + colours * 4, &file[bitsOffset], h->biSizeImage);
    return PackedDib::fromBytes(std::move(block));
}

std::optional<PackedDib> dib_load_file(const std::filesystem::path& path)
{
    auto bytes = read_file_bytes(path);
    return bytes ? dib_read(*bytes) : std::nullopt;
}

std::vector<uint8_t> dib_write(const PackedDib& dib)
{
    auto block = dib.bytes();
    BitmapFileHeader fh;
    fh.bfSize = uint32_t(block.size() + BitmapFileHeader::kSize);
    // With a 1024-byte colour table the bits start at 14 + 40 + 1024 = 1078.
    fh.bfOffBits
        = uint32_t(BitmapFileHeader::kSize + BitmapInfoHeader::kSize + dib_palette_size(dib.header()));
    std::vector<uint8_t> out(BitmapFileHeader::kSize + block.size());
    fh.write(out.data());
    std::memcpy(out.data() + BitmapFileHeader::kSize, block.data(), block.size());
    return out;
}

bool dib_save_file(const std::filesystem::path& path, const PackedDib& dib)
{
    return write_file_atomically(path, dib_write(dib));
}

} // namespace kv
