#include "views/clipboard/pasted_picture.h"

#include <string>
#include <system_error>

namespace kv {

std::optional<std::filesystem::path> FreePastedPictureName(const std::filesystem::path& folder)
{
    for (int n = 1000; n < 1000 + 100000; ++n) {
        std::filesystem::path candidate = folder / ("DIB" + std::to_string(n) + ".bmp");
        std::error_code ec;
        // A name whose state cannot be read is not taken either: it might exist.
        const auto status = std::filesystem::symlink_status(candidate, ec);
        if (status.type() == std::filesystem::file_type::not_found)
            return candidate;
    }
    return std::nullopt;
}

} // namespace kv
