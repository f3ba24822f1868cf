/*
 * Builds the HTML page that shows an exported movie from a template in the program folder.
 * HtmlPageKeys gathers the values and escapes them for their place, ExpandPlaceholders puts them
 * into the template, and WriteHtmlPage stores the result atomically. The exported file should be
 * on disk before the page is made, because its size is read for the text. Failures are logged
 * where they arise and passed to the caller.
 */
#include "export/html_page.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/swf_playbar_tags.h"

#include <cstdio>
#include <system_error>

namespace kv {

namespace {

// Limits how far a closing parenthesis is searched for after "$(".
constexpr size_t kMaxKeyLength = 64;

// "Sat Dec  5 09:04:03 2026" and a line feed, with English names whatever the
// locale.
std::string timeText(std::time_t now)
{
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    std::tm t {};
    // Local time; tm_year counts from 1900, hence the addition below.
    localtime_r(&now, &t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d\n", days[t.tm_wday % 7],
        months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return buffer;
}

// Hands the result through unchanged, so a caller can log and return in one expression.
FileResult logged(FileResult result)
{
    if (!result)
        msglog_add("html_page::WriteHtmlPage ERROR[%s]\n", result.error.c_str());
    return result;
}

} // namespace

// Replaces each "$(key)" found in the table in a single pass; inserted values are not scanned
// again, so a description containing "$(width)" stays as it is. With width 640, "$(width)" gives
// "640", "$5" stays "$5", and an unknown "$(foo)" becomes "(foo)".
std::string ExpandPlaceholders(std::string_view text, const PlaceholderTable& keys)
{
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t dollar = text.find('$', i);
        if (dollar == std::string_view::npos) {
            result.append(text.substr(i));
            break;
        }
        result.append(text.substr(i, dollar - i));
        // A dollar sign without "(" is ordinary text, also as the last character.
        if (dollar + 1 >= text.size() || text[dollar + 1] != '(') {
            result.push_back('$');
            i = dollar + 1;
            continue;
        }
        const size_t keyStart = dollar + 2;
        // The window is one longer than the longest key, to hold the parenthesis after 64
        // characters. keyStart is at most the text's length, since the "(" was found, so substr
        // cannot throw.
        const size_t close = text.substr(keyStart, kMaxKeyLength + 1).find(')');
        if (close != std::string_view::npos) {
            auto it = keys.find(text.substr(keyStart, close));
            if (it != keys.end()) {
                result.append(it->second);
                i = keyStart + close + 1;
                continue;
            }
        }
        // Not a placeholder: the "$" goes, the "(" and what follows stay.
        i = dollar + 1;
    }
    return result;
}

// Works character by character on the source, so the "&" of an inserted entity is not escaped
// again. Both quote signs are covered, which lets a value stand in an attribute quoted either way.
// Bytes of UTF-8 sequences pass unchanged.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Keeps letters, digits and "-._~" and writes other bytes as a percent sign and two hex digits:
// "my film.gif" becomes "my%20film.gif". A slash is encoded too, so pass a file name, not a path.
std::string UrlEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 after the shift.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

PlaceholderTable HtmlPageKeys(
    const HtmlPageMovie& movie, const std::filesystem::path& exportedFile, int quality, std::time_t now)
{
    const std::string name = exportedFile.stem().string();
    int height = movie.canvasHeight;
    // A GIF page gets the bare canvas height; other pages add the height of the movie's play bar.
    if (quality != kGifPageQuality)
        height += GetPlaybarHeight(movie.playbarStyle);

    std::string size = Translated("size:");
    std::error_code ec;
    // The error_code form does not throw; when the size cannot be read, the text keeps only its
    // label. Kilobytes are rounded down, so 2047 bytes show as 1k.
    const auto bytes = std::filesystem::file_size(exportedFile, ec);
    if (!ec)
        size += std::to_string(bytes / 1024) + "k";

    // ExpandPlaceholders inserts values as they are, so escaping must happen here:
    // percent-encoding for the file references src and js, HTML escaping for text. The two sizes
    // are plain digits and need neither.
    return {
        { "width", std::to_string(movie.canvasWidth) },
        { "height", std::to_string(height) },
        { "src", UrlEncode(exportedFile.filename().string()) },
        { "quality", HtmlEscape(Translated("quality:") + Translated(quality == 1 ? "high" : "low")) },
        { "size", HtmlEscape(size) },
        { "title", HtmlEscape(Translated("Preview")) },
        { "title2", HtmlEscape(Translated("Insert below html code into your html document")) },
        { "charset", HtmlEscape("charset=UTF-8") },
        { "name", HtmlEscape(Translated("project:") + name) },
        { "desc", HtmlEscape(movie.description) },
        { "author", HtmlEscape(movie.author) },
        { "time", HtmlEscape(timeText(now)) },
        { "js", UrlEncode(name + ".js") },
    };
}

// Leaves html untouched when the template cannot be read or is empty.
FileResult HtmlPageText(const HtmlPageMovie& movie, const std::filesystem::path& exportedFile,
    const std::string& templateName, int quality, std::string& html)
{
    const PlaceholderTable keys = HtmlPageKeys(movie, exportedFile, quality, std::time(nullptr));

    const std::filesystem::path templatePath = appServices().GetProgramFolder() / templateName;
    std::vector<uint8_t> bytes;
    if (FileResult r = ReadWholeFile(templatePath, bytes); !r)
        return logged(FileResult::failure("The page template cannot be read. " + r.error));
    if (bytes.empty())
        return logged(
            FileResult::failure("The page template " + ShownName(templatePath.string()) + " is empty."));

    html = ExpandPlaceholders(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys);
    // Possible with a template that holds nothing but a placeholder whose value is empty, such as
    // "$(desc)" without a description.
    if (html.empty())
        return logged(
            FileResult::failure("The page from " + ShownName(templatePath.string()) + " would be empty."));
    return FileResult::success();
}

FileResult WriteHtmlPage(const HtmlPageMovie& movie, const std::filesystem::path& exportedFile,
    const std::filesystem::path& page, const std::string& templateName, int quality)
{
    std::string html;
    // Already logged by HtmlPageText, so it is returned without a second entry.
    if (FileResult r = HtmlPageText(movie, exportedFile, templateName, quality, html); !r)
        return r;
    const auto* data = reinterpret_cast<const uint8_t*>(html.data());
    return logged(WriteFileAtomically(page, { std::span(data, html.size()) }));
}

// Only the last extension is replaced: "a.b.swf" gives "a.b.html".
std::filesystem::path SwfPagePath(const std::filesystem::path& movie)
{
    std::filesystem::path page = movie;
    page.replace_extension(".html");
    return page;
}

// The suffix keeps the pages of "clip.gif" and "clip.swf" apart: "clip_gif.html" and "clip.html".
std::filesystem::path GifPagePath(const std::filesystem::path& gif)
{
    return gif.parent_path() / (gif.stem().string() + "_gif.html");
}

// The quality value passed here is the marker that keeps HtmlPageKeys from adding a play bar's
// height.
FileResult WriteGifHtmlPage(
    const HtmlPageMovie& movie, const std::filesystem::path& exportedFile, const std::filesystem::path& page)
{
    return WriteHtmlPage(movie, exportedFile, page, "preview_gif.htm", kGifPageQuality);
}

} // namespace kv
