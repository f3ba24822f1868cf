// The user guide that ships in the program folder's "guide" folder, one HTML
// page per task. The help command and the about box open its pages, never an
// address on the network. GUI-free; any thread.
#pragma once

#include <filesystem>

namespace kv {

enum class HelpPage {
    Contents, // the help command (F1) and the about box's "&Website..."
    Support, // crash reports and common problems: the about box's "&Support..."
};

// The page under the given program folder.
std::filesystem::path HelpPagePath(const std::filesystem::path& programFolder, HelpPage page);

} // namespace kv
