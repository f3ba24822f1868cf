/*
 * Lists the recordings in a portfolio folder, turns them into one HTML page and deletes single
 * recordings. BuildPortfolioReview prepares the folder and logo, has ExpandPortfolioPage fill the
 * two templates, and writes the result. The expansion takes its entries from ListPortfolioEntries
 * and their descriptions from ReadProjectDescription. No state is kept between calls, so each one
 * reads the folder afresh.
 */
#include "shell/portfolio/portfolio.h"

#include "core/document/project_header.h"
#include "core/util/fill_text.h"
#include "export/html_page.h"
#include "platform/app_services.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

std::string PortfolioEntriesHint(const std::string& folderShown)
{
    return FillText(Translated("Projects made in the folder \"%s\" are listed here: in File > New..., choose "
                               "that folder as the project directory."),
        { folderShown });
}

fs::path PortfolioFolder(const fs::path& documents)
{
    return documents / kPortfolioFolderName;
}

fs::path PortfolioProjectPath(const fs::path& folder, const std::string& entry)
{
    return folder / entry / (entry + ".kvr");
}

std::vector<std::string> ListPortfolioEntries(const fs::path& folder, bool projectsOnly)
{
    std::vector<std::string> entries;
    std::error_code ec;
    // The increment sets ec anew before the loop tests it: an entry that cannot be examined is
    // skipped, while a failure to step on ends the list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The link test comes first because is_directory follows links and would accept a link to
        // a folder.
        if (it->is_symlink(ec) || !it->is_directory(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (projectsOnly && !fs::is_regular_file(PortfolioProjectPath(folder, name), ec))
            continue;
        entries.push_back(name);
    }
    // A directory is iterated in no particular order; sorting keeps the page and the list stable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string ReadProjectDescription(const fs::path& project)
{
    try {
        Archive ar = Archive::forReading(project);
        ProjectHeader header;
        // The magic number is tested before anything else is interpreted, so a foreign file gives
        // an empty description.
        if (ar.readInt32() != kProjectMagic)
            return {};
        const int32_t version = ar.readInt32();
        serializeHeaderFields(ar, header, version);
        return header.description;
    } catch (const ArchiveException&) {
        return {};
    }
}

namespace {

bool ReadText(const fs::path& path, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes).ok)
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

FileResult ExpandPortfolioPage(const fs::path& folder, const fs::path& programFolder, std::string& page)
{
    std::string content, review;
    if (!ReadText(programFolder / "content.html", content))
        return FileResult::failure("The page template content.html is missing from the program folder.");
    if (!ReadText(programFolder / "review.html", review))
        return FileResult::failure("The page template review.html is missing from the program folder.");
    std::string blocks;
    // Every sub-folder gets a block here, even one without a readable project; its description is
    // then empty.
    for (const std::string& entry : ListPortfolioEntries(folder, false)) {
        // The name is encoded by itself and the slash added afterwards, so the slash stays a path
        // separator.
        const std::string encoded = UrlEncode(entry);
        const PlaceholderTable keys {
            { "href", encoded + "/" + encoded + ".html" },
            { "title", HtmlEscape(entry) },
            { "kvr", encoded + "/" + encoded + ".kvr" },
            { "desc", HtmlEscape(ReadProjectDescription(PortfolioProjectPath(folder, entry))) },
        };
        blocks += ExpandPlaceholders(content, keys);
    }
    // The blocks go in unescaped because they are markup; the entry values inside them were
    // escaped above.
    page = ExpandPlaceholders(review,
        { { "logo", UrlEncode(kPortfolioLogo) }, { "content", blocks },
            { "howto", HtmlEscape(PortfolioEntriesHint(kPortfolioFolderName)) } });
    if (page.empty())
        return FileResult::failure("The portfolio page would be empty.");
    return FileResult::success();
}

FileResult BuildPortfolioReview(const fs::path& folder, const fs::path& programFolder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path logo = folder / kPortfolioLogo;
    // The link itself is examined, so even a logo link whose target is gone counts as present. The
    // outcome of the copy is not tested: the page is built with or without a logo.
    if (!fs::exists(fs::symlink_status(logo, ec)))
        fs::copy_file(programFolder / kPortfolioLogo, logo, fs::copy_options::skip_existing, ec);
    std::string page;
    // The whole text is made before anything is written, so a missing template leaves an existing
    // page untouched.
    if (FileResult r = ExpandPortfolioPage(folder, programFolder, page); !r)
        return r;
    const std::vector<uint8_t> bytes(page.begin(), page.end());
    return WriteFileAtomically(folder / kPortfolioPage, { bytes });
}

FileResult DeletePortfolioEntry(const fs::path& folder, const std::string& entry)
{
    const fs::path name(entry);
    // "a/b" is refused for its parent path. "." and ".." have none and need their own tests: they
    // would name the whole portfolio and the folder above it.
    if (entry.empty() || name.has_parent_path() || name.is_absolute() || entry == "." || entry == "..")
        return FileResult::failure("This is not a recording of the portfolio.");
    std::error_code ec;
    const fs::path target = folder / name;
    // A link whose target is gone still counts as there and can be deleted.
    if (!fs::exists(fs::symlink_status(target, ec)))
        return FileResult::failure("The recording is no longer there.");
    // remove_all removes a symbolic link itself and never follows one.
    fs::remove_all(target, ec);
    if (ec)
        return FileResult::failure(ec.message());
    return FileResult::success();
}

} // namespace kv
