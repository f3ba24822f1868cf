// Style pictures for the button tests: 64 × 24 true-colour TGA files with
// alpha, in a colour of the test's choosing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvtest {

inline void WriteStyleTga(
    const std::filesystem::path& path, uint8_t r = 0xC0, uint8_t g = 0x80, uint8_t b = 0x40)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 64, bytes[14] = 24, bytes[16] = 32, bytes[17] = 0x28;
    for (int i = 0; i < 64 * 24; ++i)
        bytes += std::string { char(b), char(g), char(r), '\xFF' };
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace kvtest
