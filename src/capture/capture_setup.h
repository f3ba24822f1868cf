// Small pieces of a recording's set-up: the capture rectangle clamped to the
// screen, and the name of the microphone's file in the project folder.
#pragma once

#include "platform/geom.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kv {

// The area clamped into the screen (left and right into 0 … width, top and
// bottom into 0 … height); the whole screen without an area.
Rect clampCaptureRect(const std::optional<Rect>& area, Size screen);

// The first of name.wav, name1.wav, name2.wav … that does not exist in
// folder (the file name alone).
std::string nextSoundFileName(const std::filesystem::path& folder, const std::string& name);

} // namespace kv
