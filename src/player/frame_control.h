// The frame control that a player adds to its own in-memory copy of a movie
// (the movie's file stays as it is): one DoAction before the first frame that
// offers the page these ExternalInterface calls on the root timeline:
//
//   kvFrame()  -> _root._currentframe (1-based)
//   kvTotal()  -> _root._totalframes
//   kvPlay(), kvStop()  play and stop the root timeline
//   kvRewind() gotoAndStop(1)
//
// The copy is an uncompressed movie of at least version 8 (the version that
// has ExternalInterface). Plain functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv {

struct FrameControlOptions {
    // When false, the root timeline stops on its last frame instead of
    // starting again.
    bool loop = true;
    // When false, the root timeline holds its first frame until kvPlay().
    bool play = true;
};

// The copy with the frame control; nothing when the movie cannot be read
// (not an SWF, cut short, LZMA-compressed or badly compressed).
std::optional<std::vector<uint8_t>> AddFrameControl(
    std::span<const uint8_t> swf, FrameControlOptions options = {});

// The movie's size in pixels and frame rate from its header; nothing when
// the bytes are no readable movie.
struct MovieHeader {
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int frameCount = 0;
    int version = 0;
};
std::optional<MovieHeader> ReadMovieHeader(std::span<const uint8_t> swf);

} // namespace kv
