// Static text and text field tags: DefineText (11) and DefineText2 (33) with
// their text records, and DefineEditText (37).
//
// A static text is a list of records: style changes (font, colour, offsets,
// height) and glyph records (glyph index in its font and advance in twips).
// A glyph record holds at most kMaxGlyphEntries entries; a longer run of
// glyphs goes into several records, each after a style change of its own
// (the pen carries on from the record before). Each tag takes the next
// character id when constructed and owns what it is given.
#pragma once

#include "swf/swf_color.h"
#include "swf/swf_matrix.h"
#include "swf/swf_rect.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class FTextRecord {
public:
    FTextRecord() = default;
    FTextRecord(const FTextRecord&) = delete;
    FTextRecord& operator=(const FTextRecord&) = delete;
    virtual ~FTextRecord() = default;

    // Bits the record needs for advances and glyph indices (0 for a style change).
    virtual int GetAdvanceBits() const { return 0; }
    virtual int GetGlyphBits() const { return 0; }
    virtual void Write(SWFStream& stream, int glyphBits, int advanceBits) const = 0;
};

// UB1 1, UB3 0, the has-font, has-colour, has-y-offset and has-x-offset bits,
// then the fields whose flag is set: UI16 font id, RGBA colour, SI16 x,
// SI16 y, UI16 height (with the font).
class FTextChangeRecord : public FTextRecord {
public:
    FTextChangeRecord(bool hasFont, bool hasColour, bool hasXOffset, bool hasYOffset, uint16_t fontId,
        uint16_t textHeight, const SWFColor& colour, int16_t xOffset, int16_t yOffset);
    // With the colour as RGBA.
    void Write(SWFStream& stream, int glyphBits, int advanceBits) const override;
    // DefineText2 writes the colour as RGBA, DefineText as RGB.
    void WriteColour(SWFStream& stream, bool withAlpha) const;

    bool hasFont;
    bool hasColour;
    bool hasYOffset;
    bool hasXOffset;
    uint16_t fontId;
    SWFColor colour;
    int16_t xOffset;
    int16_t yOffset;
    uint16_t textHeight;
};

// UB1 0, UB7 entry count, each entry the glyph index and the advance in the
// text's bit widths. Not byte-aligned by itself.
class FTextGlyphRecord : public FTextRecord {
public:
    static constexpr size_t kMaxGlyphEntries = 127;

    // Throws SWFError past kMaxGlyphEntries entries.
    void AddGlyph(uint16_t glyphIndex, int16_t advance);
    size_t Count() const { return m_entries.size(); }

    int GetAdvanceBits() const override;
    int GetGlyphBits() const override;
    void Write(SWFStream& stream, int glyphBits, int advanceBits) const override;

private:
    struct Entry {
        uint16_t index;
        int16_t advance;
    };
    std::vector<Entry> m_entries;
};

// DefineText (11) and DefineText2 (33): UI16 id, bounds, matrix, UI8 glyph
// bits, UI8 advance bits, the records (each followed by alignment to a
// byte), UI8 0. Style colours are RGBA in DefineText2 and RGB in DefineText.
class FDTDefineTextBase : public FDT {
public:
    ~FDTDefineTextBase() override;
    void AddRecord(std::unique_ptr<FTextRecord> record);
    void Write(SWFStream& stream) const override;
    const std::vector<std::unique_ptr<FTextRecord>>& Records() const { return m_records; }

protected:
    // glyphCount (of the font) is not written.
    FDTDefineTextBase(const SWFRect& bounds, const SWFMatrix& matrix, int glyphCount);

private:
    SWFRect m_bounds;
    SWFMatrix m_matrix;
    std::vector<std::unique_ptr<FTextRecord>> m_records;
};

class FDTDefineText : public FDTDefineTextBase {
public:
    FDTDefineText(const SWFRect& bounds, const SWFMatrix& matrix, int glyphCount)
        : FDTDefineTextBase(bounds, matrix, glyphCount)
    {
    }
    uint16_t TagCode() const override { return 11; }
};

class FDTDefineText2 : public FDTDefineTextBase {
public:
    FDTDefineText2(const SWFRect& bounds, const SWFMatrix& matrix, int glyphCount)
        : FDTDefineTextBase(bounds, matrix, glyphCount)
    {
    }
    uint16_t TagCode() const override { return 33; }
};

// DefineEditText (37): a text field. Strings are written up to a zero byte,
// each followed by one.
class FDTDefineEditText : public FDT {
public:
    struct Flags {
        bool hasFont = false;
        bool hasMaxLength = false;
        bool hasTextColour = false;
        bool readOnly = false;
        bool password = false;
        bool multiline = false;
        bool wordWrap = false;
        bool hasText = false;
        bool useOutlines = false;
        bool border = false;
        bool noSelect = false;
        bool hasLayout = false;
    };
    struct Layout {
        uint8_t align = 0; // 0 left, 1 right, 2 centre, 3 justify
        uint16_t leftMargin = 0;
        uint16_t rightMargin = 0;
        uint16_t indent = 0;
        uint16_t leading = 0;
    };

    FDTDefineEditText(const SWFRect& bounds, const Flags& flags, uint16_t fontId, uint16_t fontHeight,
        const SWFColor& textColour, uint16_t maxLength, const Layout& layout, std::string variableName,
        std::string initialText);

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 37; }

private:
    SWFRect m_bounds;
    Flags m_flags;
    uint16_t m_fontId;
    uint16_t m_fontHeight;
    SWFColor m_colour;
    uint16_t m_maxLength;
    Layout m_layout;
    std::string m_variableName;
    std::string m_initialText;
};

} // namespace kv
