/*
 * Writes the fill styles of shapes and morph shapes. A style begins with its type byte, which
 * tells the reader what follows, and then writes its colours, matrices, bitmap id or gradient
 * records in a fixed order. Morph styles write the start value before the matching end value.
 * FFillStyleArray owns a list of styles and writes its count followed by the styles in the order
 * they were added, which is the order shapes index them by.
 */
#include "swf/swf_fill_style.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

namespace kv {

void WriteStyleCount(SWFStream& stream, size_t count)
{
    // The comparison is strict because a first byte of FF announces the long form. A count of 254
    // is written FE, and 300 is written FF 2C 01.
    if (count < 0xFF) {
        stream.WriteByte(uint32_t(count));
        return;
    }
    if (count > 0xFFFF)
        throw SWFError("more than 65535 styles in one shape");
    stream.WriteByte(0xFF);
    stream.WriteWord(uint32_t(count));
}

// Gradient records are counted in one byte.
template <class List> static void writeGradientRecords(SWFStream& stream, const List& records)
{
    // The check runs before the count byte is written, but the caller has already written the type
    // byte and matrices, so after a throw the stream holds an incomplete style.
    if (records.size() > 0xFF)
        throw SWFError("more than 255 gradient records");
    stream.WriteByte(uint32_t(records.size()));
    for (const auto& record : records)
        record->Write(stream);
}

static uint8_t gradientType(bool linear)
{
    return linear ? fill_type::kLinearGradient : fill_type::kRadialGradient;
}

static uint8_t bitmapType(bool repeat)
{
    return repeat ? fill_type::kRepeatingBitmap : fill_type::kClippedBitmap;
}

FGradRecord::FGradRecord(uint8_t r, const SWFColor& c)
    : ratio(r)
    , colour(c)
{
}

void FGradRecord::Write(SWFStream& stream) const
{
    stream.WriteByte(ratio);
    colour.Write(stream);
}

FMorphGradRecord::FMorphGradRecord(uint8_t sr, const SWFColor& sc, uint8_t er, const SWFColor& ec)
    : startRatio(sr)
    , startColour(sc)
    , endRatio(er)
    , endColour(ec)
{
}

void FMorphGradRecord::Write(SWFStream& stream) const
{
    // Start and end stops are interleaved within one record, ratio before colour, so a single
    // record count covers both ends of the morph.
    stream.WriteByte(startRatio);
    startColour.Write(stream);
    stream.WriteByte(endRatio);
    endColour.Write(stream);
}

FFillStyleSolid::FFillStyleSolid(const SWFColor& c)
    : colour(c)
{
}

void FFillStyleSolid::Write(SWFStream& stream) const
{
    stream.WriteByte(fill_type::kSolid);
    // The colour's own alpha flag decides between three and four bytes, so the caller must supply
    // colours in the form the enclosing shape tag expects.
    colour.Write(stream);
}

FFillStyleGradient::FFillStyleGradient(bool isLinear, const SWFMatrix& m, FGradRecordList list)
    : linear(isLinear)
    , matrix(m)
    , records(std::move(list))
{
}

void FFillStyleGradient::Write(SWFStream& stream) const
{
    stream.WriteByte(gradientType(linear));
    matrix.Write(stream);
    writeGradientRecords(stream, records);
}

FFillStyleBitmap::FFillStyleBitmap(bool repeats, uint16_t id, const SWFMatrix& m)
    : repeat(repeats)
    , bitmapId(id)
    , matrix(m)
{
}

void FFillStyleBitmap::Write(SWFStream& stream) const
{
    stream.WriteByte(bitmapType(repeat));
    stream.WriteWord(bitmapId);
    matrix.Write(stream);
}

FMorphFillStyleSolid::FMorphFillStyleSolid(const SWFColor& s, const SWFColor& e)
    : startColour(s)
    , endColour(e)
{
}

void FMorphFillStyleSolid::Write(SWFStream& stream) const
{
    stream.WriteByte(fill_type::kSolid);
    startColour.Write(stream);
    endColour.Write(stream);
}

FMorphFillStyleGradient::FMorphFillStyleGradient(
    bool isLinear, const SWFMatrix& s, const SWFMatrix& e, FMorphGradRecordList list)
    : linear(isLinear)
    , startMatrix(s)
    , endMatrix(e)
    , records(std::move(list))
{
}

void FMorphFillStyleGradient::Write(SWFStream& stream) const
{
    stream.WriteByte(gradientType(linear));
    startMatrix.Write(stream);
    endMatrix.Write(stream);
    // One list serves both matrices, as each record already holds a start and an end stop.
    writeGradientRecords(stream, records);
}

FMorphFillStyleBitmap::FMorphFillStyleBitmap(
    bool repeats, uint16_t id, const SWFMatrix& s, const SWFMatrix& e)
    : repeat(repeats)
    , bitmapId(id)
    , startMatrix(s)
    , endMatrix(e)
{
}

void FMorphFillStyleBitmap::Write(SWFStream& stream) const
{
    stream.WriteByte(bitmapType(repeat));
    stream.WriteWord(bitmapId);
    startMatrix.Write(stream);
    endMatrix.Write(stream);
}

uint32_t FFillStyleArray::Add(std::unique_ptr<FAFillStyle> style)
{
    m_styles.push_back(std::move(style));
    return Count();
}

void FFillStyleArray::Write(SWFStream& stream) const
{
    // Too many styles throw here, before a byte of the array is written.
    WriteStyleCount(stream, m_styles.size());
    for (const auto& style : m_styles)
        style->Write(stream);
}

} // namespace kv
