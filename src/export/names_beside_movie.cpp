#include "export/names_beside_movie.h"

#include <climits>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace kv {

size_t LongestFileName(const std::filesystem::path& folder)
{
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

std::filesystem::path FirstNameTooLong(const std::filesystem::path& movie, const FilesNamedAfter& namedAfter)
{
    for (const std::filesystem::path& file : namedAfter(movie))
        if (file.filename().native().size() > LongestFileName(file.parent_path()))
            return file;
    return {};
}

std::filesystem::path MovieNameThatFits(const std::filesystem::path& movie, const FilesNamedAfter& namedAfter)
{
    const std::string extension = movie.extension().native();
    std::string stem = movie.stem().native();
    std::filesystem::path shorter = movie;
    // Each file is longer than the movie's name by a fixed tail, so one cut
    // by the longest excess fits them all; the loop only guards a file whose
    // folder takes fewer bytes than the others'.
    for (;;) {
        size_t excess = 0;
        for (const std::filesystem::path& file : namedAfter(shorter)) {
            const size_t length = file.filename().native().size();
            const size_t longest = LongestFileName(file.parent_path());
            if (length > longest && length - longest > excess)
                excess = length - longest;
        }
        if (excess == 0)
            return shorter;
        if (excess >= stem.size())
            return {};
        size_t cut = stem.size() - excess;
        // Back to the start of the character the cut falls in.
        while (cut > 0 && (uint8_t(stem[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == 0)
            return {};
        stem.resize(cut);
        shorter = movie.parent_path() / (stem + extension);
    }
}

} // namespace kv
