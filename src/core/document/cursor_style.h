// The pointer styles a project can choose instead of the recorded pointer:
// pictures images/cur<N>_0.tga in the program folder, N the style number.
#pragma once

#include "platform/dib.h"

#include <filesystem>
#include <memory>

namespace kv {

// The picture file of a style (program folder from the application services).
std::filesystem::path cursor_style_picture(int style);

// The style's picture as a bitmap; null for style 0 or a picture that cannot
// be loaded.
std::unique_ptr<Dib> load_cursor_style_bitmap(int style);

} // namespace kv
