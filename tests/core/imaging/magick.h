// Runs ImageMagick from the imaging tests: an argument list, never a shell
// string. Tests skip when convert is not installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

bool haveConvert();

// Runs the program with the arguments; its standard output, or null when it
// could not start or exited with a failure.
std::optional<std::vector<uint8_t>> programOutput(const std::vector<std::string>& args);

// `convert <file> rgb:-` (or rgba:-): the picture's pixels as ImageMagick reads
// them, 8 bits per channel, top row first.
std::optional<std::vector<uint8_t>> magickPixels(const std::string& file, bool alpha = false);

} // namespace kvtest
