/*
 * Maps a help page to its HTML file, with the contents page as the fallback.
 */
#include "shell/help/help_pages.h"

namespace kv {

std::filesystem::path HelpPagePath(const std::filesystem::path& programFolder, HelpPage page)
{
    const char* file = page == HelpPage::Support ? "support.html" : "index.html";
    return programFolder / "guide" / file;
}

} // namespace kv
