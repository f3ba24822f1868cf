// Pixels of decoded pictures in one comparable form, and the picture
// fixtures of tests/data/images.
#pragma once

#include "core/imaging/screen_pixel_format.h"
#include "core/imaging/surface.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kvtest {

std::filesystem::path imageFixture(const std::string& name);

// Red, green, blue, alpha bytes, top row first, of a surface in one of the
// loaders' layouts: 8-bit through its palette; 24-bit with bytes red, green,
// blue (masks 0xFF, 0xFF00, 0xFF0000) or blue, green, red (masks 0xFF0000,
// 0xFF00, 0xFF); 32-bit red, green, blue, alpha. Alpha is 255 without an
// alpha byte. Written apart from the library's own conversions.
std::vector<uint8_t> rgbaOf(const kv::Surface& surface);

// Drops every fourth byte: red, green, blue from red, green, blue, alpha.
std::vector<uint8_t> rgbOf(std::span<const uint8_t> rgba);

// Peak signal-to-noise ratio in dB of two byte pictures of the same size.
double psnr(std::span<const uint8_t> a, std::span<const uint8_t> b);

// The largest difference between two byte pictures of the same size.
int maxDifference(std::span<const uint8_t> a, std::span<const uint8_t> b);

// A screen's pixel format of the depth with the colour masks.
kv::ScreenPixelFormat screenFormat(int depth, uint32_t rm, uint32_t gm, uint32_t bm);

} // namespace kvtest
