// DefineMorphShape (46): a shape that morphs between start and end edges,
// with morph fill and line styles. Built like the other shape tags: styles,
// FinishStyles, then start edges and end edges, each list ending with an
// FShapeRecEnd supplied by the caller.
#pragma once

#include "swf/swf_fill_style.h"
#include "swf/swf_line_style.h"
#include "swf/swf_rect.h"
#include "swf/swf_shape_records.h"
#include "swf/swf_tag.h"

#include <memory>

namespace kv {

class FDTDefineMorphShape : public FDT {
public:
    FDTDefineMorphShape(const SWFRect& startBounds, const SWFRect& endBounds);
    ~FDTDefineMorphShape() override;

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 46; }

    uint32_t AddFillStyle(std::unique_ptr<FMorphFillStyle> style);
    // Both colours are written with alpha.
    uint32_t AddLineStyle(uint16_t startWidth, SWFColor startColour, uint16_t endWidth, SWFColor endColour);
    // Fixes the index widths and gives them to the start edges; the end edges
    // carry no style indices (widths 0).
    void FinishStyles();
    void AddStartEdge(std::unique_ptr<FShapeRec> record);
    void AddEndEdge(std::unique_ptr<FShapeRec> record);

private:
    SWFRect m_startBounds;
    SWFRect m_endBounds;
    FShape m_startEdges;
    FShape m_endEdges;
    FFillStyleArray m_fills;
    FLineStyleList m_lines;
    bool m_stylesFinished = false;
};

} // namespace kv
