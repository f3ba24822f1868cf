#include "objects/swf_text_font.h"

#include "core/render/glyph_outline_path.h"
#include "objects/outline_path.h"
#include "objects/text_device.h"
#include "platform/font_engine.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace kv {

namespace {

int32_t fontBoxHeight(const Font& font)
{
    const FontBox& box = font.outlineMetrics().rcFontBox;
    return std::abs(box.bottom - box.top);
}

} // namespace

// The glyph size depends on the face alone; it is found once per face and
// style on each thread.
int32_t GlyphSizeOf(const LogFont& lf)
{
    LogFont key = lf;
    key.lfHeight = key.lfWidth = 0;
    thread_local std::map<std::array<uint8_t, LogFont::kRecordSize>, int32_t> known;
    const auto bytes = key.toBytes();
    if (const auto it = known.find(bytes); it != known.end())
        return it->second;
    int32_t size = 100;
    for (int32_t h = 20; h < 100; ++h) {
        LogFont probe = lf;
        probe.lfHeight = -h;
        if (fontBoxHeight(*OpenObjectFont(probe)) > 51) {
            size = h;
            break;
        }
    }
    known.emplace(bytes, size);
    return size;
}

SwfTextFont BuildSwfTextFont(const std::string& name, const LogFont& lf, std::string_view text)
{
    SwfTextFont result;
    const std::shared_ptr<const Font> own = OpenObjectFont(lf);

    const int32_t size = GlyphSizeOf(lf);
    result.textScale = double(own->pixelSize()) / size;

    LogFont glyphLf = lf;
    glyphLf.lfHeight = -20 * size;
    glyphLf.lfWidth = int32_t(std::clamp(std::round(double(lf.lfWidth) * 20 / result.textScale), -1e6, 1e6));
    const std::shared_ptr<const Font> glyphs = OpenObjectFont(glyphLf);

    // The outlines hang from the top of the glyph font's ascent; move them so
    // that the baseline lies where the editor puts it (the object font's
    // whole-pixel ascent), or the movie's text would sit up to half a pixel
    // lower.
    const double ascentShift
        = std::round(own->textMetrics().tmAscent * 20 / result.textScale) - glyphs->textMetrics().tmAscent;

    auto font = std::make_unique<HFFont>(name);
    std::set<char32_t> done;
    for (size_t offset = 0; offset < text.size();) {
        const char32_t code = NextTextCode(text, offset);
        if (!done.insert(code).second)
            continue;
        int32_t outlineAdvance = 0;
        BezPath outline = GlyphOutlinePath(*glyphs, code, outlineAdvance);
        std::unique_ptr<HFPolygon> shape;
        if (outline && code != U' ') {
            ScaleAndMovePath(0, ascentShift, 1.0, outline);
            shape = PathToPolygon(outline);
        }
        if (!shape)
            shape = std::make_unique<HFPolygon>(0, 0);
        const int32_t advance = int32_t(std::lround(own->charAdvance(code) * 20 / result.textScale));
        font->AddGlyph(*shape, code, advance);
    }
    if (font->GlyphCount() > 0)
        result.font = std::move(font);
    return result;
}

} // namespace kv
