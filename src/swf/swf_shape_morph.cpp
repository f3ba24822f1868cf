/*
 * Builds a morph shape from one list of paired styles and two edge lists, and writes it as a
 * single tag. FinishStyles closes the style lists and must come before start edges and Write; end
 * edges do not depend on it. Write assembles the styles and start edges in a stream of their own,
 * because their byte size has to stand in front of them.
 */
#include "swf/swf_shape_morph.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <limits>

namespace kv {

FDTDefineMorphShape::FDTDefineMorphShape(const SWFRect& startBounds, const SWFRect& endBounds)
    : FDT(NextCharacterId())
    , m_startBounds(startBounds)
    , m_endBounds(endBounds)
{
}

FDTDefineMorphShape::~FDTDefineMorphShape() = default;

uint32_t FDTDefineMorphShape::AddFillStyle(std::unique_ptr<FMorphFillStyle> style)
{
    if (m_stylesFinished)
        throw SWFError("morph style added after its styles were finished");
    return m_fills.Add(std::move(style));
}

uint32_t FDTDefineMorphShape::AddLineStyle(
    uint16_t startWidth, SWFColor startColour, uint16_t endWidth, SWFColor endColour)
{
    if (m_stylesFinished)
        throw SWFError("morph style added after its styles were finished");
    startColour.hasAlpha = true;
    endColour.hasAlpha = true;
    m_lines.push_back(std::make_unique<FMorphLineStyle>(startWidth, endWidth, startColour, endColour));
    return uint32_t(m_lines.size());
}

void FDTDefineMorphShape::FinishStyles()
{
    // Only the start edge list gets the widths; FShape::Write hands them to each record when the
    // tag is written.
    m_startEdges.fillBits = StyleIndexBits(m_fills.Count());
    m_startEdges.lineBits = StyleIndexBits(uint32_t(m_lines.size()));
    m_stylesFinished = true;
}

void FDTDefineMorphShape::AddStartEdge(std::unique_ptr<FShapeRec> record)
{
    if (!m_stylesFinished)
        throw SWFError("morph edge added before the styles were finished");
    m_startEdges.AddRecord(std::move(record));
}

void FDTDefineMorphShape::AddEndEdge(std::unique_ptr<FShapeRec> record)
{
    // With widths of 0, a style change among the end edges still writes its flags, but its indices
    // take no bits. m_endEdges keeps its default widths of 0, so FShape::Write sets the same
    // values again.
    record->SetFillBits(0);
    record->SetLineBits(0);
    m_endEdges.AddRecord(std::move(record));
}

void FDTDefineMorphShape::Write(SWFStream& stream) const
{
    if (!m_stylesFinished)
        throw SWFError("morph shape written before its styles were finished");
    SWFStream styled;
    m_fills.Write(styled);
    WriteLineStyles(styled, m_lines);
    m_startEdges.Write(styled);
    // The size below counts whole bytes, so the start edges must end on a byte boundary even if
    // the caller's last record did not align.
    styled.FlushBits();
    if (styled.Size() > std::numeric_limits<uint32_t>::max())
        throw SWFError("morph shape too large");

    SWFStream body;
    body.WriteWord(m_characterId);
    m_startBounds.Write(body);
    m_endBounds.Write(body);
    // The distance from the end of this field to the end edges: a reader that skips this many
    // bytes lands on m_endEdges.
    body.WriteDWord(uint32_t(styled.Size()));
    body.Append(styled);
    m_endEdges.Write(body);
    body.FlushBits();
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
