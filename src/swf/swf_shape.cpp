/*
 * Collects a shape's styles and records and writes them as one tag. Styles wait in pending lists
 * until FinishStyles moves them into m_shape; whether that optional holds a value is the state the
 * other steps check, so styles come before it and records and Write after it.
 */
#include "swf/swf_shape.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

namespace kv {

void FShapeWithStyle::Write(SWFStream& stream) const
{
    fillStyles.Write(stream);
    WriteLineStyles(stream, lineStyles);
    stream.WriteBits(uint32_t(fillBits), 4);
    stream.WriteBits(uint32_t(lineBits), 4);
    for (const auto& record : records)
        record->Write(stream);
    stream.FlushBits();
}

FDTDefineShapeBase::FDTDefineShapeBase(uint16_t code, const SWFRect& bounds)
    : FDTDefineShapeBase(code, bounds, NextCharacterId())
{
}

FDTDefineShapeBase::FDTDefineShapeBase(uint16_t code, const SWFRect& bounds, uint16_t characterId)
    : FDT(characterId)
    , m_code(code)
    , m_bounds(bounds)
{
}

FDTDefineShapeBase::~FDTDefineShapeBase() = default;

void FDTDefineShapeBase::RequireCollectingStyles() const
{
    if (m_shape)
        throw SWFError("shape style added after its styles were finished");
}

uint32_t FDTDefineShapeBase::AddFillStyle(std::unique_ptr<FFillStyle> style)
{
    RequireCollectingStyles();
    return m_pendingFills.Add(std::move(style));
}

uint32_t FDTDefineShapeBase::AddSolidFill(SWFColor colour)
{
    // Overrides the caller's flag so that the colour's form follows the tag code.
    colour.hasAlpha = m_code == 32;
    return AddFillStyle(std::make_unique<FFillStyleSolid>(colour));
}

uint32_t FDTDefineShapeBase::AddLineStyle(uint16_t width, SWFColor colour)
{
    RequireCollectingStyles();
    colour.hasAlpha = m_code == 32;
    m_pendingLines.push_back(std::make_unique<FLineStyle>(width, colour));
    return uint32_t(m_pendingLines.size());
}

void FDTDefineShapeBase::FinishStyles()
{
    RequireCollectingStyles();
    FShapeWithStyle& shape = m_shape.emplace();
    shape.fillStyles = std::move(m_pendingFills);
    shape.lineStyles = std::move(m_pendingLines);
    // The widths depend on the final counts: three fills need 2 bits for indices 0 to 3, a fourth
    // makes it 3. This is why no style may be added later.
    shape.fillBits = StyleIndexBits(shape.fillStyles.Count());
    shape.lineBits = StyleIndexBits(uint32_t(shape.lineStyles.size()));
}

void FDTDefineShapeBase::AddShapeRecord(std::unique_ptr<FShapeRec> record)
{
    if (!m_shape)
        throw SWFError("shape record added before the styles were finished");
    // A style change record starts with widths of 0 and would leave its indices out if it were not
    // told the real ones here.
    record->SetFillBits(m_shape->fillBits);
    record->SetLineBits(m_shape->lineBits);
    m_shape->records.push_back(std::move(record));
}

void FDTDefineShapeBase::Write(SWFStream& stream) const
{
    if (!m_shape)
        throw SWFError("shape written before its styles were finished");
    // The body is built apart from the output, so an exception from the bounds or a record leaves
    // `stream` untouched.
    SWFStream body;
    body.WriteWord(m_characterId);
    m_bounds.Write(body);
    m_shape->Write(body);
    WriteRecord(stream, m_code, body);
}

} // namespace kv
