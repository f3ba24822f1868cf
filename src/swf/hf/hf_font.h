// HFFont: a font built from glyph outlines for the movie's static text. It
// collects glyphs (an outline polygon, a character code and an advance) and
// defines them once as a DefineFont in the first frame it is added to. A font
// is never placed.
//
// Units: glyph outlines and advances are twips of the 1024-unit em square in
// which the texts set in the font are defined. Character codes are Unicode
// code points (see NextTextCode).
#pragma once

#include "swf/hf/hf_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class FDTDefineFont;
class FDTDefineFont2;
class FShape;
class HFPolygon;

// The code of the character at offset, and offset moved past it: a UTF-8
// sequence gives its code point; a byte that does not start one is legacy
// text and gives its Windows-1252 character.
char32_t NextTextCode(std::string_view text, size_t& offset);

class HFFont : public HFObject {
public:
    // A DefineFont font with no glyphs yet; takes the next character id.
    explicit HFFont(std::string name);
    // A DefineFont2 font (encoding 1 Shift-JIS, 2 Unicode, 3 ANSI).
    HFFont(std::string name, int encoding, bool italic, bool bold, int16_t ascent, int16_t descent,
        int16_t leading);
    ~HFFont() override;

    // Appends the glyph: the polygon's glyph shape, its code and advance.
    // Glyph indices are positions in this list, from 0.
    void AddGlyph(const HFPolygon& path, char32_t code, int32_t advance);
    // Index of the first glyph of the code; -1 when none.
    int FindGlyph(char32_t code) const;
    // The glyph's advance; the index must be valid.
    int32_t GetGlyphAdvance(int index) const;
    size_t GlyphCount() const { return m_glyphs.size(); }
    const std::string& Name() const { return m_name; }

    // Once: moves the glyph shapes into the font tag and appends it (a
    // DefineFont only when it has glyphs); later calls do nothing.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

private:
    struct Glyph {
        std::unique_ptr<FShape> shape; // until the font is added to a frame
        char32_t code;
        int32_t advance;
    };

    std::vector<Glyph> m_glyphs;
    std::unique_ptr<FDTDefineFont> m_font;
    std::unique_ptr<FDTDefineFont2> m_font2;
    std::string m_name;
};

} // namespace kv
