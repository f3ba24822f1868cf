/*
 * Writes line styles into a shape definition: first the count, then each style through its own
 * virtual Write, so plain and morph styles lay out their fields differently behind one call.
 */
#include "swf/swf_line_style.h"

#include "swf/swf_fill_style.h"
#include "swf/swf_stream.h"

namespace kv {

FLineStyle::FLineStyle(uint16_t w, const SWFColor& c)
    : width(w)
    , colour(c)
{
}

void FLineStyle::Write(SWFStream& stream) const
{
    stream.WriteWord(width);
    colour.Write(stream);
}

FMorphLineStyle::FMorphLineStyle(uint16_t sw, uint16_t ew, const SWFColor& sc, const SWFColor& ec)
    : startWidth(sw)
    , endWidth(ew)
    , startColour(sc)
    , endColour(ec)
{
}

void FMorphLineStyle::Write(SWFStream& stream) const
{
    // Both widths precede both colours; the start and end values are not interleaved.
    stream.WriteWord(startWidth);
    stream.WriteWord(endWidth);
    startColour.Write(stream);
    endColour.Write(stream);
}

void WriteLineStyles(SWFStream& stream, const FLineStyleList& styles)
{
    WriteStyleCount(stream, styles.size());
    for (const auto& style : styles)
        style->Write(stream);
}

} // namespace kv
