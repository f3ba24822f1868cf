/*
 * Measures texts by adding up character advances and draws them by filling glyph outlines.
 * TextOutlinePath moves its pen by the same advances that GetTextExtent sums, so drawn text takes
 * the measured width. RenderedTextDevice passes that path to a renderer it does not own, which
 * must outlive the device.
 */
#include "objects/text_device.h"

#include "core/render/art2d.h"
#include "core/render/glyph_outline_path.h"
#include "platform/font_engine.h"
#include "swf/hf/hf_font.h"

#include <vector>

namespace kv {

FontEngine& ObjectFonts()
{
    thread_local FontEngine engine;
    return engine;
}

std::shared_ptr<const Font> OpenObjectFont(const LogFont& lf)
{
    return ObjectFonts().open(lf);
}

TextDevice::TextDevice(std::shared_ptr<const Font> font)
    : m_font(std::move(font))
{
}

TextDevice::~TextDevice() = default;

Size TextDevice::GetTextExtent(std::string_view text) const
{
    if (!m_font)
        return { 0, 0 };
    int64_t width = 0;
    for (size_t offset = 0; offset < text.size();)
        width += m_font->charAdvance(NextTextCode(text, offset));
    return { int32_t(width), m_font->textMetrics().tmHeight };
}

BezPath TextOutlinePath(const Font& font, double x, double y, std::string_view text)
{
    const double ascent = font.textMetrics().tmAscent;
    std::vector<ArtBpath> elements;
    double pen = x;
    for (size_t offset = 0; offset < text.size();) {
        const char32_t code = NextTextCode(text, offset);
        if (const std::optional<GlyphOutline> outline = font.glyphOutline(code)) {
            auto map = [&](FixedPoint p) {
                // Glyph coordinates are 16.16 with y upward, hence the subtraction: with y 100 and
                // ascent 12, a point 5 above the baseline lands at 107.
                return ArtPoint { pen + p.x / 65536.0, y + ascent - p.y / 65536.0 };
            };
            AppendGlyphContours(*outline, map, CurveForm::Cubic, elements);
        }
        // Moves the pen even for a character without an outline, so a space still leaves its gap.
        pen += font.charAdvance(code);
    }
    return BezPath::copyOf(elements);
}

RenderedTextDevice::RenderedTextDevice(
    CArt2D& renderer, std::shared_ptr<const Font> font, uint32_t colourAlpha)
    : TextDevice(std::move(font))
    , m_renderer(renderer)
    , m_colourAlpha(colourAlpha)
{
}

RenderedTextDevice::~RenderedTextDevice()
{
    m_renderer.SetClip(std::nullopt);
}

void RenderedTextDevice::TextOut(int x, int y, std::string_view text)
{
    if (!font())
        return;
    const BezPath path = TextOutlinePath(*font(), x, y, text);
    if (path.size() == 0)
        return;
    // Curves are flattened to line segments before filling, with 0.2 as the flatness.
    const RenderedPath area = m_renderer.MakeRendered(m_renderer.FlattenCurves(path, 0.2));
    m_renderer.FillRendered(area, m_colourAlpha);
}

void RenderedTextDevice::SelectClipRect(const std::optional<Rect>& clip)
{
    m_renderer.SetClip(clip);
}

} // namespace kv
