// TextDevice: what the text layout needs of a surface with a font selected:
// the size of a text, drawing a text at a point, and a rectangular clip.
//
// Two kinds: a measuring device (nothing is drawn; the SWF export lays its
// text out on it so that lines break where the editor breaks them) and a
// rendering device that fills the glyph outlines through the anti-aliased
// renderer. Both measure with the same font, so layouts agree.
//
// Units: view pixels at 96 dpi, top-down; a text is drawn with the top of its
// line (the top of the font's ascent) at y. Threads: a device is used by one
// thread; fonts come from the calling thread's own engine (ObjectFonts).
#pragma once

#include "core/render/art_path.h"
#include "platform/geom.h"
#include "platform/logfont.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kv {

class CArt2D;
class Font;
class FontEngine;

// The calling thread's font engine (one per thread, made on first use).
FontEngine& ObjectFonts();
// The font a LogFont describes, from ObjectFonts.
std::shared_ptr<const Font> OpenObjectFont(const LogFont& lf);

class TextDevice {
public:
    // With no font, texts measure 0 by 0 and draw nothing.
    explicit TextDevice(std::shared_ptr<const Font> font);
    virtual ~TextDevice();

    const Font* font() const { return m_font.get(); }
    // Width: the sum of the characters' advances; height: the font's line height.
    virtual Size GetTextExtent(std::string_view text) const;
    virtual void TextOut(int x, int y, std::string_view text) { (void)x, (void)y, (void)text; }
    // Limits drawing to the rectangle (right and bottom excluded), or lifts the limit.
    virtual void SelectClipRect(const std::optional<Rect>& clip) { (void)clip; }

private:
    std::shared_ptr<const Font> m_font;
};

// Fills the glyphs into the renderer's buffer in one colour (colour × 256 +
// alpha, colour 0x00BBGGRR). The renderer is borrowed; the clip is the
// renderer's, and the device lifts it when it is destroyed.
class RenderedTextDevice : public TextDevice {
public:
    RenderedTextDevice(CArt2D& renderer, std::shared_ptr<const Font> font, uint32_t colourAlpha);
    ~RenderedTextDevice() override;
    void TextOut(int x, int y, std::string_view text) override;
    void SelectClipRect(const std::optional<Rect>& clip) override;

private:
    CArt2D& m_renderer;
    uint32_t m_colourAlpha;
};

// The glyph outlines of a text as one cubic curve path, the top of the line
// at (x, y), each glyph at the pen, which moves by whole-pixel advances (the
// advances GetTextExtent adds). Empty when nothing has an outline.
BezPath TextOutlinePath(const Font& font, double x, double y, std::string_view text);

} // namespace kv
