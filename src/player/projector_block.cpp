/*
 * Builds the tail that turns a player program into a projector and finds it again when the program
 * runs. Writing goes front to back, as the trailer records the finished block's size. Reading goes
 * the other way: the trailer at the end of the file gives the size, the size gives the block's
 * start, and the block is then split into flags, caption and movie. When a step of that reading
 * fails, the built-in movie is returned instead.
 */
#include "player/projector_block.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace kv {

namespace {

// 550 x 400 pixels, 12 frames per second, one frame with a white background.
constexpr uint8_t kDefaultMovie[30] = {
    'F', 'W', 'S', 3, 30, 0, 0, 0,
    // RECT: nbits 15, xmin 0, xmax 11000, ymin 0, ymax 8000 twips
    0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 12, 1, 0, // rate 12.0, one frame
    0x43, 0x02, 0xFF, 0xFF, 0xFF, // SetBackgroundColor white
    0x40, 0x00, // ShowFrame
    0x00, 0x00, // End
};

void putLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t getLE(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    // Goes from the highest byte down, the reverse of putLE: 2C 01 00 00 reads as 300.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

std::vector<uint8_t> MakeProjectorBlock(
    uint32_t flags, std::string_view caption, std::span<const uint8_t> swf)
{
    if (caption.size() > kMaxProjectorCaption)
        return {};
    std::vector<uint8_t> block;
    block.reserve(5 + caption.size() + 2 + swf.size());
    putLE(block, flags, 4);
    // The limit above keeps this sum within a byte: 253 + 2 is 255, while 254 + 2 would wrap to 0.
    block.push_back(uint8_t(caption.size() + 2));
    block.insert(block.end(), caption.begin(), caption.end());
    block.push_back(0);
    block.push_back(0);
    block.insert(block.end(), swf.begin(), swf.end());
    return block;
}

std::vector<uint8_t> MakeProjectorTrailer(uint64_t blockSize)
{
    std::vector<uint8_t> trailer;
    putLE(trailer, blockSize, 8);
    trailer.insert(trailer.end(), std::begin(kProjectorMagic), std::end(kProjectorMagic));
    return trailer;
}

std::optional<ProjectorMovie> ParseProjectorBlock(std::span<const uint8_t> block)
{
    if (block.size() < 5)
        return std::nullopt;
    const size_t length = block[4];
    // A length below 2 would make length - 2 wrap around further down. A block that ends right
    // after its caption passes and yields an empty movie.
    if (length < 2 || 5 + length > block.size())
        return std::nullopt;
    ProjectorMovie movie;
    movie.flags = uint32_t(getLE(block.data(), 4));
    const auto* caption = reinterpret_cast<const char*>(block.data() + 5);
    // The caption ends at its first zero byte, at the latest two bytes before
    // the movie.
    movie.caption.assign(caption, strnlen(caption, length - 2));
    // With the caption "Hi" the length is 4 and the movie starts at offset 9.
    movie.swf.assign(block.begin() + 5 + length, block.end());
    return movie;
}

std::span<const uint8_t> DefaultProjectorMovie()
{
    return kDefaultMovie;
}

ProjectorMovie ReadProjectorMovie(const std::filesystem::path& program)
{
    ProjectorMovie fallback;
    fallback.swf.assign(std::begin(kDefaultMovie), std::end(kDefaultMovie));

    std::ifstream in(program, std::ios::binary | std::ios::ate);
    if (!in)
        return fallback;
    const auto size = uint64_t(std::streamoff(in.tellg()));
    if (size < kProjectorTrailerSize)
        return fallback;
    uint8_t trailer[kProjectorTrailerSize];
    in.seekg(std::streamoff(size - kProjectorTrailerSize));
    if (!in.read(reinterpret_cast<char*>(trailer), kProjectorTrailerSize)
        || std::memcmp(trailer + 8, kProjectorMagic, 8) != 0)
        return fallback;
    const uint64_t blockSize = getLE(trailer, 8);
    // Subtracting on this side cannot wrap, as size is at least 16 here, whereas adding 16 to a
    // huge blockSize could. It also bounds the allocation below by the file's size.
    if (blockSize > size - kProjectorTrailerSize)
        return fallback;
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    in.seekg(std::streamoff(size - kProjectorTrailerSize - blockSize));
    if (!in.read(reinterpret_cast<char*>(block.data()), std::streamsize(blockSize)))
        return fallback;
    std::optional<ProjectorMovie> movie = ParseProjectorBlock(block);
    return movie ? std::move(*movie) : fallback;
}

} // namespace kv
