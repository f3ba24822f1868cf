// Font definition tags: DefineFont (10) with glyph outlines, DefineFont2 (48)
// (the device font of text fields, or a font with glyphs and layout) and
// DefineFontInfo (13), with the kerning record of DefineFont2.
//
// Glyph outlines are SHAPE records in a 1024-unit em square, written with a
// fill index width of 1 and a line index width of 0. Heights and advances are
// twips of that em square. Each tag takes the next character id when it is
// constructed and owns the glyph shapes, bounds and kerning records it is
// given.
#pragma once

#include "swf/swf_rect.h"
#include "swf/swf_shape_records.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// Character encodings of the font tags.
enum SWFFontEncoding : int { kFontShiftJis = 1, kFontUnicode = 2, kFontAnsi = 3 };

// DefineFont (code 10): UI16 id, an offset table of one UI16 per glyph from
// the start of the table, the glyph shapes. Writing throws SWFError when the
// glyphs take more bytes than a 16-bit offset reaches.
class FDTDefineFont : public FDT {
public:
    FDTDefineFont();
    ~FDTDefineFont() override;

    // Sets the shape's index widths to 1 and 0 and appends it.
    void AddGlyph(std::unique_ptr<FShape> glyph);
    size_t GlyphCount() const { return m_glyphs.size(); }

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 10; }

private:
    std::vector<std::unique_ptr<FShape>> m_glyphs;
};

// One kerning pair: codes as UI16 each when wide, UI8 each otherwise, then
// the SI16 adjustment.
class FKerningRec {
public:
    FKerningRec(uint16_t code1, uint16_t code2, int16_t adjustment);
    virtual ~FKerningRec() = default;
    // Any non-zero low 16 bits mean wide codes.
    void SetWideCodes(uint32_t flag) { wideCodes = (flag & 0xFFFF) != 0; }
    virtual void Write(SWFStream& stream) const;

    bool wideCodes = false;
    uint16_t code1;
    uint16_t code2;
    int16_t adjustment;
};

// DefineFont2 (code 48). Without glyphs it is a device font: the player
// draws the text with an installed font of that name. With glyphs it writes
// the offset table (32-bit offsets when 16 bits do not reach), the shapes,
// a 16-bit code table (wide codes) and, with layout, the advances and bounds.
class FDTDefineFont2 : public FDT {
public:
    // A device font: has-layout set, ascent, descent and leading 0.
    FDTDefineFont2(std::string name, int encoding, bool italic, bool bold);
    FDTDefineFont2(std::string name, int encoding, bool italic, bool bold, int16_t ascent, int16_t descent,
        int16_t leading);
    ~FDTDefineFont2() override;

    // Sets the shape's index widths to 1 and 0, appends the glyph and
    // returns the glyph count.
    size_t AddGlyph(std::unique_ptr<FShape> glyph, uint16_t code, int16_t advance, SWFRect bounds);
    // Appends the record when the font has layout; ignores it otherwise.
    void AddKerning(std::unique_ptr<FKerningRec> kerning);

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 48; }

private:
    struct Glyph {
        std::unique_ptr<FShape> shape;
        uint16_t code;
        int16_t advance;
        SWFRect bounds;
    };

    bool m_hasLayout = true;
    int m_encoding;
    bool m_italic;
    bool m_bold;
    std::string m_name;
    int16_t m_ascent = 0;
    int16_t m_descent = 0;
    int16_t m_leading = 0;
    std::vector<Glyph> m_glyphs;
    std::vector<std::unique_ptr<FKerningRec>> m_kerning;
};

// DefineFontInfo (code 13): names a DefineFont and maps its glyphs to
// one-byte codes. Takes a character id of its own, which it does not write.
// Writing empties the code list (as the tag is written once).
class FDTDefineFontInfo : public FDT {
public:
    FDTDefineFontInfo(std::string name, uint16_t fontId, int encoding, bool italic, bool bold);
    void AddCode(uint8_t code) { m_codes.push_back(code); }

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 13; }

private:
    std::string m_name;
    uint16_t m_fontId;
    int m_encoding;
    bool m_italic;
    bool m_bold;
    mutable std::vector<uint8_t> m_codes;
};

// A font name as written after its UI8 length: at most 255 bytes, up to a
// zero byte.
std::string FontTagName(const std::string& name);

} // namespace kv
