/*
 * Writes static text and editable text fields as definition tags. Static text is a list of
 * records, where change records set font, colour and offsets and glyph records hold the
 * characters. FDTDefineTextBase asks the glyph records for the bit widths they need, writes the
 * largest ones once in its header, and passes them back to each record's Write. An edit field
 * instead writes flags that tell which optional fields follow.
 */
#include "swf/swf_text_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf/swf_string.h"

#include <algorithm>

namespace kv {

FTextChangeRecord::FTextChangeRecord(bool hasFont, bool hasColour, bool hasXOffset, bool hasYOffset,
    uint16_t fontId, uint16_t textHeight, const SWFColor& colour, int16_t xOffset, int16_t yOffset)
    : hasFont(hasFont)
    , hasColour(hasColour)
    , hasYOffset(hasYOffset)
    , hasXOffset(hasXOffset)
    , fontId(fontId)
    , colour(colour)
    , xOffset(xOffset)
    , yOffset(yOffset)
    , textHeight(textHeight)
{
    // this-> is needed because the constructor's const parameter hides the member.
    this->colour.hasAlpha = true;
}

// The bit widths concern glyph records and are ignored. FDTDefineTextBase calls WriteColour
// directly, since the colour form depends on its tag code.
void FTextChangeRecord::Write(SWFStream& stream, int, int) const
{
    WriteColour(stream, true);
}

void FTextChangeRecord::WriteColour(SWFStream& stream, bool withAlpha) const
{
    // A leading 1 marks a change record. Font and colour without offsets give 1000 1100, or 0x8C.
    // The flags put y before x, but the values below go out x first, and the text height comes
    // last although it shares the font's flag.
    stream.WriteBits(1, 1);
    stream.WriteBits(0, 3);
    stream.WriteBits(hasFont ? 1 : 0, 1);
    stream.WriteBits(hasColour ? 1 : 0, 1);
    stream.WriteBits(hasYOffset ? 1 : 0, 1);
    stream.WriteBits(hasXOffset ? 1 : 0, 1);
    if (hasFont)
        stream.WriteWord(fontId);
    if (hasColour) {
        // The stored colour has alpha set, so a copy takes the form the caller wants.
        SWFColor written = colour;
        written.hasAlpha = withAlpha;
        written.Write(stream);
    }
    // The cast keeps the two's complement bits: -20 goes out as 0xFFEC.
    if (hasXOffset)
        stream.WriteWord(uint16_t(xOffset));
    if (hasYOffset)
        stream.WriteWord(uint16_t(yOffset));
    if (hasFont)
        stream.WriteWord(textHeight);
}

void FTextGlyphRecord::AddGlyph(uint16_t glyphIndex, int16_t advance)
{
    // Write stores the count in 7 bits, so a larger one would be cut.
    if (m_entries.size() >= kMaxGlyphEntries)
        throw SWFError("a glyph record holds at most 127 glyphs");
    m_entries.push_back({ glyphIndex, advance });
}

int FTextGlyphRecord::GetAdvanceBits() const
{
    uint32_t largest = 0;
    for (const Entry& e : m_entries)
        largest = std::max<uint32_t>(largest, uint16_t(e.advance));
    return BitCount(largest, 1);
}

int FTextGlyphRecord::GetGlyphBits() const
{
    uint32_t largest = 0;
    for (const Entry& e : m_entries)
        largest = std::max<uint32_t>(largest, e.index);
    // Indices are unsigned but get the extra bit as well: a largest index of 25 yields 5 + 1 = 6.
    return BitCount(largest, 1);
}

void FTextGlyphRecord::Write(SWFStream& stream, int glyphBits, int advanceBits) const
{
    stream.WriteBits(0, 1);
    stream.WriteBits(uint32_t(m_entries.size()), 7);
    for (const Entry& e : m_entries) {
        stream.WriteBits(e.index, glyphBits);
        // Sign extension to 32 bits comes first, so that -1 in 17 bits is seventeen ones. Both
        // widths must be at least those this record reports, or WriteBits drops high bits.
        stream.WriteBits(uint32_t(int32_t(e.advance)), advanceBits);
    }
}

FDTDefineTextBase::FDTDefineTextBase(const SWFRect& bounds, const SWFMatrix& matrix, int)
    : FDT(NextCharacterId())
    , m_bounds(bounds)
    , m_matrix(matrix)
{
}

FDTDefineTextBase::~FDTDefineTextBase() = default;

void FDTDefineTextBase::AddRecord(std::unique_ptr<FTextRecord> record)
{
    // Null records are dropped here because Write dereferences each one.
    if (record)
        m_records.push_back(std::move(record));
}

void FDTDefineTextBase::Write(SWFStream& stream) const
{
    int glyphBits = 0, advanceBits = 0;
    bool anyGlyphs = false;
    // The widths stand in the header ahead of the records, so a first pass must find them. Records
    // needing 6 and 8 glyph bits are both written with 8.
    for (const auto& r : m_records) {
        const auto* glyphs = dynamic_cast<const FTextGlyphRecord*>(r.get());
        // A record without glyphs would still report widths of 1, so it is left out.
        if (!glyphs || glyphs->Count() == 0)
            continue;
        anyGlyphs = true;
        glyphBits = std::max(glyphBits, r->GetGlyphBits());
        advanceBits = std::max(advanceBits, r->GetAdvanceBits());
    }
    if (!anyGlyphs)
        glyphBits = advanceBits = 0;

    SWFStream body;
    body.WriteWord(m_characterId);
    m_bounds.Write(body);
    m_matrix.Write(body);
    body.WriteByte(uint32_t(glyphBits));
    body.WriteByte(uint32_t(advanceBits));
    for (const auto& r : m_records) {
        // Code 33 is DefineText2, whose colours carry alpha; DefineText stores them without it.
        if (const auto* change = dynamic_cast<const FTextChangeRecord*>(r.get()))
            change->WriteColour(body, TagCode() == 33);
        else
            r->Write(body, glyphBits, advanceBits);
        // Every record starts on a byte, as players read them.
        body.FlushBits();
    }
    body.FlushBits();
    // A zero byte ends the record list.
    body.WriteByte(0);
    WriteRecord(stream, TagCode(), body);
}

FDTDefineEditText::FDTDefineEditText(const SWFRect& bounds, const Flags& flags, uint16_t fontId,
    uint16_t fontHeight, const SWFColor& textColour, uint16_t maxLength, const Layout& layout,
    std::string variableName, std::string initialText)
    : FDT(NextCharacterId())
    , m_bounds(bounds)
    , m_flags(flags)
    , m_fontId(fontId)
    , m_fontHeight(fontHeight)
    , m_colour(textColour)
    , m_maxLength(maxLength)
    , m_layout(layout)
    , m_variableName(std::move(variableName))
    , m_initialText(std::move(initialText))
{
    // The text colour of an edit field is stored with alpha in the file.
    m_colour.hasAlpha = true;
}

void FDTDefineEditText::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    m_bounds.Write(body);
    const Flags& f = m_flags;
    // The order of this list is the bit order in the file. These eight flags fill one byte and the
    // 2 + 3 + 2 + 1 bits after them a second. Text, read-only and font alone give 1000 1001, or
    // 0x89, for the first.
    for (bool bit : { f.hasText, f.wordWrap, f.multiline, f.password, f.readOnly, f.hasTextColour,
             f.hasMaxLength, f.hasFont })
        body.WriteBits(bit ? 1 : 0, 1);
    body.WriteBits(0, 2); // reserved, auto size
    for (bool bit : { f.hasLayout, f.noSelect, f.border })
        body.WriteBits(bit ? 1 : 0, 1);
    body.WriteBits(0, 2); // reserved, HTML
    body.WriteBits(f.useOutlines ? 1 : 0, 1);
    // A reader finds the optional fields by the flags alone, so each condition here must match the
    // bit written above and the order must stay.
    if (f.hasFont) {
        body.WriteWord(m_fontId);
        body.WriteWord(m_fontHeight);
    }
    if (f.hasTextColour)
        m_colour.Write(body);
    if (f.hasMaxLength)
        body.WriteWord(m_maxLength);
    if (f.hasLayout) {
        body.WriteByte(m_layout.align);
        body.WriteWord(m_layout.leftMargin);
        body.WriteWord(m_layout.rightMargin);
        body.WriteWord(m_layout.indent);
        body.WriteWord(m_layout.leading);
    }
    // The variable name has no flag and is written even when empty, then as a lone zero byte.
    WriteSWFString(body, m_variableName, true);
    if (f.hasText)
        WriteSWFString(body, m_initialText, true);
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
