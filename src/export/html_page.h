// The HTML page written beside an exported movie or GIF, from a template in the
// program folder.
//
// Templates hold placeholders "$(key)" (keys of at most 64 characters) that are
// replaced by values of the movie. Values that come from the project or from
// the translation table are HTML-escaped and file names are URL-encoded before
// they go into the page, so project text can never add markup or script.
// Pages are UTF-8.
#pragma once

#include "platform/file_result.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kv {

using PlaceholderTable = std::map<std::string, std::string, std::less<>>;

// Replaces every "$(key)" whose key is in the table by its value, verbatim. A
// "$(" without a known key within 64 characters loses its "$" and the rest stays
// as it is; any other "$" stays.
std::string ExpandPlaceholders(std::string_view text, const PlaceholderTable& keys);

// Text made safe for HTML element content and quoted attribute values.
std::string HtmlEscape(std::string_view text);
// A URL path segment: every byte except letters, digits and "-._~" as %XX.
std::string UrlEncode(std::string_view text);

// What the page needs to know of the exported project.
struct HtmlPageMovie {
    int canvasWidth = 0;
    int canvasHeight = 0;
    int playbarStyle = 0; // 0 none, 1 to 3 a play bar below the movie
    std::string description;
    std::string author;
};

// The quality code of a GIF page: no play bar, always "low".
constexpr int kGifPageQuality = 5;

// The table of the 13 keys: width, height, src, quality, size, title, title2,
// charset, name, desc, author, time (local time of now), js. Values are ready
// for the page (escaped or encoded).
PlaceholderTable HtmlPageKeys(
    const HtmlPageMovie& movie, const std::filesystem::path& exportedFile, int quality, std::time_t now);

// The page for the exported file from the template of that name in the
// program folder, in html. Fails, with the reason, when the template is
// missing or empty, or when the page would be empty.
FileResult HtmlPageText(const HtmlPageMovie& movie, const std::filesystem::path& exportedFile,
    const std::string& templateName, int quality, std::string& html);

// Writes the page for the exported file from the template of that name in the
// program folder (quality 1 high, 0 low, kGifPageQuality for GIF pages). The
// page is replaced atomically. Fails, with the reason, when the template is
// missing or empty, when the page would be empty, or when it cannot be written;
// the caller must then not open it.
FileResult WriteHtmlPage(const HtmlPageMovie& movie, const std::filesystem::path& exportedFile,
    const std::filesystem::path& page, const std::string& templateName, int quality);

// Where the page of an exported file goes: beside it, "<name>.html" for an
// SWF movie and "<name>_gif.html" for an animated GIF, so that the two
// exports of one project into one folder keep their own pages.
std::filesystem::path SwfPagePath(const std::filesystem::path& movie);
std::filesystem::path GifPagePath(const std::filesystem::path& gif);

// The page of an animated GIF, from "preview_gif.htm".
FileResult WriteGifHtmlPage(
    const HtmlPageMovie& movie, const std::filesystem::path& exportedFile, const std::filesystem::path& page);

} // namespace kv
