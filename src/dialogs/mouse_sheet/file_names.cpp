/*
 * Names and folders are judged by their text alone; only CopyIfMissing touches the disk, and it
 * gives false on a file system error instead of throwing.
 */
#include "dialogs/mouse_sheet/file_names.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string Lowered(std::string text)
{
    // The parameter is unsigned char because tolower has undefined behaviour for a negative char.
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool SameFolder(const fs::path& a, const fs::path& b)
{
    // Normalizing first makes "C:/a/./b" equal to "c:/A/b".
    return Lowered(a.lexically_normal().string()) == Lowered(b.lexically_normal().string());
}

bool CopyIfMissing(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (fs::exists(to, ec))
        return false;
    return fs::copy_file(from, to, ec);
}

} // namespace kv
