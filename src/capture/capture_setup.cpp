/*
 * Stateless helpers that fit a rectangle to the screen and probe a folder for an unused file name,
 * creating nothing.
 */
#include "capture/capture_setup.h"

#include <algorithm>
#include <system_error>

namespace kv {

Rect clampCaptureRect(const std::optional<Rect>& area, Size screen)
{
    if (!area)
        return { 0, 0, screen.cx, screen.cy };
    // Edges clamp separately: 2000 to 2100 on a 1920-wide screen becomes 1920 to 1920, an empty
    // width.
    auto clamp = [](int32_t v, int32_t hi) { return std::clamp<int32_t>(v, 0, hi); };
    return { clamp(area->left, screen.cx), clamp(area->top, screen.cy), clamp(area->right, screen.cx),
        clamp(area->bottom, screen.cy) };
}

std::string nextSoundFileName(const std::filesystem::path& folder, const std::string& name)
{
    std::string file = name + ".wav";
    // With ec, a failed lookup yields false instead of throwing, which ends the search.
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(folder / file, ec); ++n)
        file = name + std::to_string(n) + ".wav";
    return file;
}

} // namespace kv
