// A reader of one Screen Video frame as it stands in a VideoFrame tag after
// the stream id and frame number, written from the format's description for
// the tests (it shares nothing with the writer). Blocks are inflated.
#pragma once

#include "support/swf_tag_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct ScreenVideoPacket {
    uint8_t frameType = 0; // high nibble of the first byte: 1 key, 2 inter
    uint8_t codec = 0;
    int blockWidth = 0, imageWidth = 0, blockHeight = 0, imageHeight = 0;
    std::vector<uint16_t> sizes; // compressed size of every block
    std::vector<std::vector<uint8_t>> pixels; // inflated blocks, empty when unchanged
    std::string problem; // empty when the packet read cleanly to its end
};

inline ScreenVideoPacket readScreenVideoPacket(const std::vector<uint8_t>& data)
{
    ScreenVideoPacket p;
    if (data.size() < 5) {
        p.problem = "short header";
        return p;
    }
    p.frameType = data[0] >> 4;
    p.codec = data[0] & 15;
    p.blockWidth = ((data[1] >> 4) + 1) * 16;
    p.imageWidth = (data[1] & 15) << 8 | data[2];
    p.blockHeight = ((data[3] >> 4) + 1) * 16;
    p.imageHeight = (data[3] & 15) << 8 | data[4];
    size_t at = 5;
    for (int y = 0; y < p.imageHeight; y += p.blockHeight)
        for (int x = 0; x < p.imageWidth; x += p.blockWidth) {
            if (at + 2 > data.size()) {
                p.problem = "block size past the end";
                return p;
            }
            const uint16_t size = uint16_t(data[at] << 8 | data[at + 1]);
            at += 2;
            if (at + size > data.size()) {
                p.problem = "block data past the end";
                return p;
            }
            std::vector<uint8_t> out;
            std::string error;
            if (size
                && !inflateZlib(
                    { data.data() + at, size }, size_t(p.blockWidth) * p.blockHeight * 3, out, error)) {
                p.problem = error;
                return p;
            }
            at += size;
            p.sizes.push_back(size);
            p.pixels.push_back(std::move(out));
        }
    if (at != data.size())
        p.problem = "bytes after the last block";
    return p;
}

} // namespace kvtest
