// Font records read from project files: the 60-byte record, then the font it
// describes put to work on the rest of the input as text (metrics, extents,
// glyph outlines, a text path rendered into a small buffer).
#include "core/render/art2d.h"
#include "core/render/glyph_outline_path.h"
#include "platform/archive.h"
#include "platform/font_engine.h"
#include "platform/logfont.h"
#include "platform/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kv::FontEngine engine;
    kv::Archive ar = kv::Archive::forReading(std::span<const uint8_t>(data, size));
    kv::LogFont lf;
    try {
        lf.serialize(ar);
    } catch (const kv::ArchiveException&) {
        return 0;
    }
    if (kv::LogFont::fromBytes(lf.toBytes()) != lf)
        std::abort();

    const std::string text(reinterpret_cast<const char*>(data) + 60, std::min<size_t>(size - 60, 8));
    const auto font = engine.open(lf);
    (void)font->outlineMetrics();
    (void)font->textExtent(text);
    for (size_t offset = 0; offset < text.size();) {
        int32_t advance = 0;
        (void)kv::GlyphOutlinePath(*font, kv::utf8Next(text, offset), advance);
    }

    uint8_t pixels[64 * 64 * 3] = {};
    kv::CArt2D art;
    art.Attach(&engine, pixels, 64, 64, 64 * 3);
    const kv::BezPath path = art.TextPath(text, 0, 0, lf, 1, 0.5);
    art.FillRendered(art.MakeRendered(art.FlattenCurves(path, 0.5)), 0x000000FF);
    return 0;
}
