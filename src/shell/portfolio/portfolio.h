// The learning portfolio: a pupil's recordings as sub-folders E of one folder
// in the user's documents, each holding its project E/E.kvr and, once
// exported, its movie's page E/E.html. The page "review.html" in the folder
// lists them from the templates "content.html" (one block per sub-folder)
// and "review.html" of the program folder.
//
// Values from folder names and project files are HTML-escaped; links are
// relative to the portfolio folder and URL-encoded, so the page can be
// published as it is and shows no local path. Any thread; nothing is kept.
#pragma once

#include "platform/file_result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kPortfolioFolderName = "My Learning Portfolio";
inline constexpr const char* kPortfolioPage = "review.html";
inline constexpr const char* kPortfolioLogo = "logo_blue_hand_small.gif";

// How recordings get into the portfolio, as the dialog and the page say it
// (translated): a project made in the folder, which the new-project wizard
// puts in a sub-folder of its name, is an entry. `folderShown` names the
// folder: its path in the dialog, its name alone on the page (which shows no
// local path).
std::string PortfolioEntriesHint(const std::string& folderShown);

// The portfolio folder in the documents folder.
std::filesystem::path PortfolioFolder(const std::filesystem::path& documents);

// E/E.kvr of the entry.
std::filesystem::path PortfolioProjectPath(const std::filesystem::path& folder, const std::string& entry);

// The sub-folders of the folder, by name; symbolic links are left out.
// projectsOnly: only those that hold their project file E/E.kvr.
std::vector<std::string> ListPortfolioEntries(const std::filesystem::path& folder, bool projectsOnly);

// The description in the project file's header; empty when the file cannot
// be read, is cut short or is not a project.
std::string ReadProjectDescription(const std::filesystem::path& project);

// The page's text: "review.html" with the logo, the blocks of
// "content.html" for every sub-folder and how entries get in. Fails, with the reason, when a
// template cannot be read or the page would be empty.
FileResult ExpandPortfolioPage(
    const std::filesystem::path& folder, const std::filesystem::path& programFolder, std::string& page);

// Builds the page in the folder (replaced atomically), copying the logo from
// the program folder when the folder has none. On failure no page of this
// run exists and the caller must not open an older one.
FileResult BuildPortfolioReview(
    const std::filesystem::path& folder, const std::filesystem::path& programFolder);

// Deletes the entry's sub-folder with everything in it. A name that is not a
// single folder name of the portfolio ("..", a path) is refused; a symbolic
// link is removed itself, never what it points to.
FileResult DeletePortfolioEntry(const std::filesystem::path& folder, const std::string& entry);

} // namespace kv
