// Byte builders for hand-assembled SWF files in tests, written from the public
// file format. Tests put literal field bytes inside tags; these only wrap them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

// A record header (short form when the body has fewer than 63 bytes, unless
// `longHeader`) followed by the body.
Bytes swfTag(uint16_t code, const Bytes& body = {}, bool longHeader = false);

// A RECT in the fewest bits that hold every value, padded to a byte.
Bytes swfRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);

// A whole file: header with a correct FileLength, then `tags` as given (add the
// End tag yourself). `compressed` writes CWS with the body deflated.
Bytes swfMovie(const Bytes& tags, uint16_t frameCount, int widthPx = 550, int heightPx = 400,
    uint8_t version = 6, uint16_t frameRate = 12 << 8, bool compressed = false);

Bytes concat(std::initializer_list<Bytes> parts);
Bytes deflateBytes(const Bytes& in);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);

} // namespace kvtest
