// The projector's movie record and how a projector carries it.
//
// A projector is a copy of the kvplayer program with one block appended:
//
//   offset 0      u32 flags (little-endian; the kProjector* bits below)
//   offset 4      u8  L = caption length in bytes + 2
//   offset 5      the caption's bytes, then two zero bytes
//   offset 5 + L  the SWF file's bytes, unchanged
//
// followed by the trailer: the block's length as a little-endian u64 and the
// eight bytes of kProjectorMagic. kvplayer reads its own file from the end;
// without a trailer it plays the default empty movie. Plain functions, any
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr uint32_t kProjectorFullScreen = 1;
inline constexpr uint32_t kProjectorShowMenu = 2;
inline constexpr uint32_t kProjectorPlay = 4;
inline constexpr uint32_t kProjectorLoop = 8;
inline constexpr uint32_t kProjectorActualSize = 16;

// Menu, play, loop and 100 %: the flags of a player that carries no block.
inline constexpr uint32_t kProjectorDefaultFlags
    = kProjectorShowMenu | kProjectorPlay | kProjectorLoop | kProjectorActualSize;

// The length byte holds the caption's length + 2.
inline constexpr size_t kMaxProjectorCaption = 253;

inline constexpr char kProjectorMagic[8] = { 'K', 'V', 'P', 'R', 'O', 'J', '0', '1' };
inline constexpr size_t kProjectorTrailerSize = 16;

// One movie as a projector plays it.
struct ProjectorMovie {
    uint32_t flags = kProjectorDefaultFlags;
    std::string caption; // empty: none
    std::vector<uint8_t> swf;
};

// The block of the table above. The caption must have at most
// kMaxProjectorCaption bytes (callers refuse longer ones first); a longer
// one gives an empty result.
std::vector<uint8_t> MakeProjectorBlock(
    uint32_t flags, std::string_view caption, std::span<const uint8_t> swf);

// The trailer that follows a block of blockSize bytes.
std::vector<uint8_t> MakeProjectorTrailer(uint64_t blockSize);

// Reads a block back; nothing when its length byte or size do not fit.
std::optional<ProjectorMovie> ParseProjectorBlock(std::span<const uint8_t> block);

// The 30-byte movie (signature "FWS", version 3, one empty frame) that a
// player without a block plays.
std::span<const uint8_t> DefaultProjectorMovie();

// What the program file at `program` carries: its block when it ends in a
// valid trailer and block, otherwise the default movie with the default
// flags. `program` is normally /proc/self/exe.
ProjectorMovie ReadProjectorMovie(const std::filesystem::path& program);

} // namespace kv
