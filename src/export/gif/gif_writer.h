// GifWriter: an animated GIF89a stream in memory through giflib: the logical
// screen with a global colour table, the looping extension (repeat forever),
// then images, each with its delay and transparent index, without a local
// colour table, not interlaced.
//
// One thread uses a writer. A failure leaves the writer unusable; error()
// says why.
#pragma once

#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct GifColour {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const GifColour&, const GifColour&) = default;
};

class GifWriter {
public:
    GifWriter();
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The screen of width × height, background index 0, and the colours in
    // order as the global table (padded with black to a power of two).
    bool open(Size screen, std::span<const GifColour> colours);
    // One image: its rectangle on the screen and width × height indices, rows
    // top first; delay in hundredths of a second (cut to 65535).
    bool addImage(const Rect& rect, std::span<const uint8_t> indices, uint32_t delay, uint8_t transparent);
    // Ends the stream; its bytes.
    bool finish();
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    const std::string& error() const { return m_error; }

private:
    struct Stream;
    std::vector<uint8_t> m_bytes; // before m_stream: closing a stream still writes to it
    std::unique_ptr<Stream> m_stream;
    std::string m_error;
};

} // namespace kv
