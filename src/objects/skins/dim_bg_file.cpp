// The .dim file of a skin: 35 lines of key and quoted value, CR LF line ends.
// Seven header lines ("Key = "value""): Name, ImgName, BorderMode, AreaMode,
// BG0, BG1, TEXT_OFF; then for each side word "top", "left", "right",
// "bottom" seven lines without blanks round "=": arrow_rect_<side>_<i>,
// arrow_place_<side>_<i> and arrow_mode_<side>_<i> for i = 0 and 1, then
// arrow_pos_<side>. Rectangles are "left top right bottom".
//
// Reading goes through the key/value reader (Parse): keys are exact and
// case-sensitive, the first of repeated keys counts, lines end at CR, and
// blanks, "=" and quotes round a value are optional. A missing or
// non-numeric value keeps the field as it was; a rectangle of fewer than four
// numbers reads as 0 0 0 0. A side whose two modes are 0 offers no arrows.
#include "objects/skins/dim_bg.h"

#include "core/util/parse.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <system_error>

namespace kv {

namespace {

// Side words in file order and the side codes they stand for.
constexpr std::pair<const char*, int> kSideWords[]
    = { { "top", ARROW_TOP }, { "left", ARROW_LEFT }, { "right", ARROW_RIGHT }, { "bottom", ARROW_BOTTOM } };

std::string rectText(const Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

void readRect(const Parse& parse, const std::string& key, Rect& r)
{
    std::string value;
    if (parse.GetValue(key, value))
        r = Parse::GetRect(value);
}

void readInt(const Parse& parse, const std::string& key, int32_t& v)
{
    int n = 0;
    if (parse.GetInt(key, n))
        v = n;
}

} // namespace

void DimBg::LoadFromBytes(std::span<const uint8_t> bytes)
{
    const Parse parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    parse.GetValue("Name", name);
    parse.GetValue("ImgName", imgName);
    readInt(parse, "BorderMode", borderMode);
    readInt(parse, "AreaMode", areaMode);
    for (const auto& [word, side] : kSideWords) {
        BArrow& a = Side(side);
        for (size_t i = 0; i < 2; ++i) {
            const std::string suffix = std::string(word) + "_" + char('0' + i);
            readRect(parse, "arrow_rect_" + suffix, a.rects[i]);
            readInt(parse, "arrow_place_" + suffix, a.places[i]);
            readInt(parse, "arrow_mode_" + suffix, a.modes[i]);
        }
        readInt(parse, std::string("arrow_pos_") + word, a.flag);
        if (a.modes[0] == 0 && a.modes[1] == 0)
            a.flag = 0;
    }
    readRect(parse, "BG0", bg0);
    readRect(parse, "BG1", bg1);
    readRect(parse, "TEXT_OFF", textOff);
}

bool DimBg::Load()
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(folder / fileName, bytes))
        return false;
    LoadFromBytes(bytes);
    return true;
}

std::string DimBg::FileText() const
{
    std::string out;
    auto header = [&](const char* key, const std::string& value) {
        out += std::string(key) + " = \"" + value + "\"\r\n";
    };
    auto line
        = [&](const std::string& key, const std::string& value) { out += key + "=\"" + value + "\"\r\n"; };
    header("Name", name);
    header("ImgName", imgName);
    header("BorderMode", std::to_string(borderMode));
    header("AreaMode", std::to_string(areaMode));
    header("BG0", rectText(bg0));
    header("BG1", rectText(bg1));
    header("TEXT_OFF", rectText(textOff));
    for (const auto& [word, side] : kSideWords) {
        const BArrow& a = Side(side);
        for (size_t i = 0; i < 2; ++i) {
            const std::string suffix = std::string(word) + "_" + char('0' + i);
            line("arrow_rect_" + suffix, rectText(a.rects[i]));
            line("arrow_place_" + suffix, std::to_string(a.places[i]));
            line("arrow_mode_" + suffix, std::to_string(a.modes[i]));
        }
        line(std::string("arrow_pos_") + word, std::to_string(a.flag));
    }
    return out;
}

FileResult DimBg::Save() const
{
    const std::string text = FileText();
    return WriteFileAtomically(
        folder / fileName, { std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()) });
}

FileResult DimBg::SaveCopyTo(const std::filesystem::path& otherFolder) const
{
    std::error_code ec;
    std::filesystem::create_directories(otherFolder, ec);
    if (ec)
        return FileResult::failure(
            "The folder " + ShownName(otherFolder.string()) + " cannot be created: " + ec.message());
    const bool ownPicture = !imgName.empty() && imgName.find_first_of("/\\") == std::string::npos
        && imgName != "." && imgName != "..";
    if (ownPicture && !std::filesystem::exists(otherFolder / imgName)
        && std::filesystem::exists(folder / imgName)) {
        std::vector<uint8_t> picture;
        if (FileResult r = ReadWholeFile(folder / imgName, picture); !r)
            return r;
        if (FileResult r = WriteFileAtomically(otherFolder / imgName, { std::span<const uint8_t>(picture) });
            !r)
            return r;
    }
    const std::string text = FileText();
    return WriteFileAtomically(
        otherFolder / fileName, { std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()) });
}

} // namespace kv
