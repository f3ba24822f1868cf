/*
 * Writes font tags from glyph shapes, codes and metrics. In DefineFont and DefineFont2, AddGlyph
 * fixes the index widths of a shape and takes ownership of it. Their Write methods first put the
 * shapes into a stream of their own, since the offset table in front of them needs to know where
 * each one starts, and then assemble the body around it. DefineFontInfo holds no shapes: its codes
 * belong to glyphs by position, so AddCode must be called in glyph order and before Write.
 */
#include "swf/swf_font_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf/swf_string.h"

#include <limits>

namespace kv {

namespace {

void prepareGlyph(FShape& glyph)
{
    // A glyph only needs to say filled or not filled, which one bit holds, and it has no line
    // styles to index.
    glyph.fillBits = 1;
    glyph.lineBits = 0;
}

// The glyph shapes one after the other, and where each starts in that stream.
std::vector<uint64_t> writeGlyphs(const std::vector<const FShape*>& glyphs, SWFStream& shapes)
{
    std::vector<uint64_t> starts;
    starts.reserve(glyphs.size());
    for (const FShape* glyph : glyphs) {
        starts.push_back(shapes.Size());
        glyph->Write(shapes);
        // Offsets count whole bytes, so each glyph has to end on a byte boundary before the next
        // start is taken.
        shapes.FlushBits();
    }
    return starts;
}

// The three encoding bits in the order given by first, second and third:
// the bit of the encoding is 1.
void writeEncodingBits(SWFStream& body, int encoding, int first, int second, int third)
{
    // An encoding that matches none of the three leaves all the bits 0. The order is a parameter
    // because the two tags that use it place the Shift-JIS and Unicode bits differently.
    body.WriteBits(encoding == first ? 1 : 0, 1);
    body.WriteBits(encoding == second ? 1 : 0, 1);
    body.WriteBits(encoding == third ? 1 : 0, 1);
}

void writeName(SWFStream& body, const std::string& name)
{
    // The length byte must describe the shortened name, so the cut is made before the size is
    // taken.
    const std::string written = FontTagName(name);
    body.WriteByte(uint32_t(written.size()));
    WriteSWFString(body, written, false);
}

} // namespace

std::string FontTagName(const std::string& name)
{
    // Without a zero byte, find returns npos and substr keeps the whole name.
    std::string written = name.substr(0, name.find('\0'));
    if (written.size() > 255)
        written.resize(255);
    return written;
}

FDTDefineFont::FDTDefineFont()
    : FDT(NextCharacterId())
{
}

FDTDefineFont::~FDTDefineFont() = default;

void FDTDefineFont::AddGlyph(std::unique_ptr<FShape> glyph)
{
    if (!glyph)
        throw SWFError("DefineFont: no glyph shape");
    prepareGlyph(*glyph);
    m_glyphs.push_back(std::move(glyph));
}

void FDTDefineFont::Write(SWFStream& stream) const
{
    // Borrowed pointers let both font tags share writeGlyphs although they store their glyphs
    // differently; m_glyphs remains the owner.
    std::vector<const FShape*> glyphs;
    for (const auto& g : m_glyphs)
        glyphs.push_back(g.get());
    SWFStream shapes;
    const std::vector<uint64_t> starts = writeGlyphs(glyphs, shapes);

    SWFStream body;
    body.WriteWord(m_characterId);
    // Offsets count from the start of the table, so its own size is added to each start. Two
    // glyphs, the first 10 bytes long, give a table of 4 bytes and the offsets 4 and 14.
    const uint64_t table = 2 * uint64_t(m_glyphs.size());
    for (uint64_t start : starts) {
        if (table + start > 0xFFFF)
            throw SWFError("DefineFont: the glyphs do not fit 16-bit offsets");
        body.WriteWord(uint32_t(table + start));
    }
    body.Append(shapes);
    WriteRecord(stream, TagCode(), body);
}

FKerningRec::FKerningRec(uint16_t code1, uint16_t code2, int16_t adjustment)
    : code1(code1)
    , code2(code2)
    , adjustment(adjustment)
{
}

void FKerningRec::Write(SWFStream& stream) const
{
    if (wideCodes) {
        stream.WriteWord(code1);
        stream.WriteWord(code2);
    } else {
        stream.WriteByte(code1);
        stream.WriteByte(code2);
    }
    stream.WriteWord(uint16_t(adjustment));
}

FDTDefineFont2::FDTDefineFont2(std::string name, int encoding, bool italic, bool bold)
    : FDTDefineFont2(std::move(name), encoding, italic, bold, 0, 0, 0)
{
}

FDTDefineFont2::FDTDefineFont2(
    std::string name, int encoding, bool italic, bool bold, int16_t ascent, int16_t descent, int16_t leading)
    : FDT(NextCharacterId())
    , m_encoding(encoding)
    , m_italic(italic)
    , m_bold(bold)
    , m_name(std::move(name))
    , m_ascent(ascent)
    , m_descent(descent)
    , m_leading(leading)
{
}

FDTDefineFont2::~FDTDefineFont2() = default;

size_t FDTDefineFont2::AddGlyph(std::unique_ptr<FShape> glyph, uint16_t code, int16_t advance, SWFRect bounds)
{
    if (!glyph)
        throw SWFError("DefineFont2: no glyph shape");
    // The glyph count is written as a 16-bit word, so 65535 is the last count that fits.
    if (m_glyphs.size() >= 0xFFFF)
        throw SWFError("DefineFont2: more than 65535 glyphs");
    prepareGlyph(*glyph);
    m_glyphs.push_back({ std::move(glyph), code, advance, bounds });
    return m_glyphs.size();
}

void FDTDefineFont2::AddKerning(std::unique_ptr<FKerningRec> kerning)
{
    // A null record is dropped silently here, whereas a null glyph throws.
    if (m_hasLayout && kerning)
        m_kerning.push_back(std::move(kerning));
}

void FDTDefineFont2::Write(SWFStream& stream) const
{
    // A font with glyphs keeps 16-bit codes; a device font has no code table.
    const bool wideCodes = !m_glyphs.empty();
    std::vector<const FShape*> glyphs;
    for (const auto& g : m_glyphs)
        glyphs.push_back(g.shape.get());
    SWFStream shapes;
    const std::vector<uint64_t> starts = writeGlyphs(glyphs, shapes);
    // The offset table and the code-table offset, in 16 bits while they reach.
    const uint64_t n = m_glyphs.size();
    // Tests the code-table offset, the largest value in the table, as it would be with 2-byte
    // entries. With 10 glyphs the table takes 22 bytes, so 65513 bytes of shapes still fit and one
    // more switches to 4-byte entries, making the table 44 bytes.
    const bool wideOffsets = n > 0 && 2 * (n + 1) + shapes.Size() > 0xFFFF;
    const uint64_t table = (wideOffsets ? 4 : 2) * (n + 1);
    if (table + shapes.Size() > std::numeric_limits<uint32_t>::max())
        throw SWFError("DefineFont2: the glyphs are too large");

    SWFStream body;
    body.WriteWord(m_characterId);
    // The six writes from here to the bold flag add up to eight bits, one whole byte, so the
    // language byte follows aligned.
    body.WriteBits(m_hasLayout ? 1 : 0, 1);
    writeEncodingBits(body, m_encoding, kFontShiftJis, kFontUnicode, kFontAnsi);
    body.WriteBits(wideOffsets ? 1 : 0, 1);
    body.WriteBits(wideCodes ? 1 : 0, 1);
    body.WriteBits(m_italic ? 1 : 0, 1);
    body.WriteBits(m_bold ? 1 : 0, 1);
    body.WriteByte(0); // language
    writeName(body, m_name);
    body.WriteWord(uint32_t(n));
    // Without glyphs the offset table, shapes and code table are all left out, and the glyph count
    // of 0 is followed directly by the layout.
    if (n > 0) {
        auto writeOffset
            = [&](uint64_t v) { wideOffsets ? body.WriteDWord(uint32_t(v)) : body.WriteWord(uint32_t(v)); };
        for (uint64_t start : starts)
            writeOffset(table + start);
        // The extra entry, counted by the n + 1 above, points just past the last shape, where the
        // codes begin.
        writeOffset(table + shapes.Size());
        body.Append(shapes);
        for (const Glyph& g : m_glyphs)
            body.WriteWord(g.code);
    }
    if (m_hasLayout) {
        body.WriteWord(uint16_t(m_ascent));
        body.WriteWord(uint16_t(m_descent));
        body.WriteWord(uint16_t(m_leading));
        // Advances and bounds are two separate tables, so the loops cannot be merged; both follow
        // the order of the shapes and codes.
        for (const Glyph& g : m_glyphs)
            body.WriteWord(uint16_t(g.advance));
        for (const Glyph& g : m_glyphs)
            g.bounds.Write(body);
        body.WriteWord(uint32_t(m_kerning.size()));
        for (const auto& k : m_kerning) {
            // The copy takes the code width this font is written with and leaves the stored record
            // unchanged in a const method.
            FKerningRec record = *k;
            record.SetWideCodes(wideCodes ? 1 : 0);
            record.Write(body);
        }
    }
    WriteRecord(stream, TagCode(), body);
}

FDTDefineFontInfo::FDTDefineFontInfo(std::string name, uint16_t fontId, int encoding, bool italic, bool bold)
    : FDT(NextCharacterId())
    , m_name(std::move(name))
    , m_fontId(fontId)
    , m_encoding(encoding)
    , m_italic(italic)
    , m_bold(bold)
{
}

void FDTDefineFontInfo::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_fontId);
    writeName(body, m_name);
    // Two zero bits, three encoding bits and three flags fill one byte, so the codes start
    // aligned.
    body.WriteBits(0, 2);
    writeEncodingBits(body, m_encoding, kFontUnicode, kFontShiftJis, kFontAnsi);
    body.WriteBits(m_italic ? 1 : 0, 1);
    body.WriteBits(m_bold ? 1 : 0, 1);
    body.WriteBits(0, 1); // wide codes
    for (uint8_t code : m_codes)
        body.WriteByte(code);
    m_codes.clear();
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
