// Shape definition tags DefineShape (2, RGB colours), DefineShape2 (22, RGB)
// and DefineShape3 (32, RGBA), and SHAPEWITHSTYLE.
//
// A shape tag is built in a fixed order: construct with the bounds; add fill
// and line styles (each call returns the style's 1-based index); call
// FinishStyles; add the records (they receive the shape's index widths);
// add an FShapeRecEnd last. Adding a style after FinishStyles, or a record
// before it, throws SWFError.
#pragma once

#include "swf/swf_fill_style.h"
#include "swf/swf_line_style.h"
#include "swf/swf_rect.h"
#include "swf/swf_shape_records.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

// SWF's SHAPEWITHSTYLE: the style arrays, the index widths, the records,
// then alignment.
struct FShapeWithStyle {
    FFillStyleArray fillStyles;
    FLineStyleList lineStyles;
    int fillBits = 0;
    int lineBits = 0;
    FShapeRecList records;

    void Write(SWFStream& stream) const;
};

// What the three shape tags share; they differ in code and colour width.
class FDTDefineShapeBase : public FDT {
public:
    ~FDTDefineShapeBase() override;

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return m_code; }

    // Appends any fill style; returns its index.
    uint32_t AddFillStyle(std::unique_ptr<FFillStyle> style);
    // A solid fill of the colour, its alpha written only by DefineShape3.
    uint32_t AddSolidFill(SWFColor colour);
    // A line style; the colour's alpha is written only by DefineShape3.
    uint32_t AddLineStyle(uint16_t width, SWFColor colour);
    // Moves the styles into the shape and fixes the index widths.
    void FinishStyles();
    // Gives the record the index widths and appends it.
    void AddShapeRecord(std::unique_ptr<FShapeRec> record);

    const SWFRect& Bounds() const { return m_bounds; }
    bool StylesFinished() const { return m_shape.has_value(); }

protected:
    FDTDefineShapeBase(uint16_t code, const SWFRect& bounds);
    FDTDefineShapeBase(uint16_t code, const SWFRect& bounds, uint16_t characterId);

private:
    void RequireCollectingStyles() const;

    uint16_t m_code;
    SWFRect m_bounds;
    std::optional<FShapeWithStyle> m_shape;
    FFillStyleArray m_pendingFills;
    FLineStyleList m_pendingLines;
};

class FDTDefineShape : public FDTDefineShapeBase {
public:
    explicit FDTDefineShape(const SWFRect& bounds)
        : FDTDefineShapeBase(2, bounds)
    {
    }
};

class FDTDefineShape2 : public FDTDefineShapeBase {
public:
    explicit FDTDefineShape2(const SWFRect& bounds)
        : FDTDefineShapeBase(22, bounds)
    {
    }
};

class FDTDefineShape3 : public FDTDefineShapeBase {
public:
    explicit FDTDefineShape3(const SWFRect& bounds)
        : FDTDefineShapeBase(32, bounds)
    {
    }
    // With an id reserved earlier (takes no new one).
    FDTDefineShape3(const SWFRect& bounds, uint16_t reservedId)
        : FDTDefineShapeBase(32, bounds, reservedId)
    {
    }
    // Replaces the id taken at construction by one reserved earlier.
    void SetCharacterId(uint16_t id) { m_characterId = id; }
};

} // namespace kv
