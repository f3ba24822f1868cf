// Bitmap definition tags: DefineBits (6) with JPEGTables (8),
// DefineBitsJPEG2 (21), DefineBitsJPEG3 (35), and DefineBitsLossless (20) /
// DefineBitsLossless2 (36, with alpha).
//
// A bitmap is never placed on its own: shapes fill with it by character id,
// and its tag must stand before the first shape that uses it.
//
// JPEG data is referenced, not copied: the tags register it as an external
// block of the stream, so the caller keeps it valid until the movie has been
// written. Lossless data is copied (and compressed) into the tag, which
// hands its own copy to the stream the same way: a tag outlives the streams it
// was written to until they are written out (the movie keeps its tags so).
#pragma once

#include "swf/swf_tag.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// A tag over caller-owned data. Throws SWFError for a null pointer with a
// non-zero length.
class FDTReferencedData : public FDT {
public:
    uint32_t DataLength() const { return m_length; }

protected:
    FDTReferencedData(bool withId, const uint8_t* data, uint32_t length);
    const uint8_t* m_data;
    uint32_t m_length;
};

// JPEG image data without tables; the tables come in a JPEGTables tag.
class FDTDefineBits : public FDTReferencedData {
public:
    FDTDefineBits(const uint8_t* data, uint32_t length)
        : FDTReferencedData(true, data, length)
    {
    }
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 6; }
};

// The JPEG encoding tables shared by DefineBits tags. No character id.
class FDTJPEGTables : public FDTReferencedData {
public:
    FDTJPEGTables(const uint8_t* data, uint32_t length)
        : FDTReferencedData(false, data, length)
    {
    }
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 8; }
};

// A complete JPEG stream, written after an empty FF D9 FF D8 pair and
// followed by FF D9.
class FDTDefineBitsJPEG2 : public FDTReferencedData {
public:
    FDTDefineBitsJPEG2(const uint8_t* data, uint32_t length)
        : FDTReferencedData(true, data, length)
    {
    }
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 21; }
};

// A JPEG stream with a zlib-compressed alpha plane (compressed by the caller).
class FDTDefineBitsJPEG3 : public FDT {
public:
    FDTDefineBitsJPEG3(const uint8_t* jpeg, uint32_t jpegLength, const uint8_t* alpha, uint32_t alphaLength);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 35; }

private:
    const uint8_t* m_jpeg;
    uint32_t m_jpegLength;
    const uint8_t* m_alpha;
    uint32_t m_alphaLength;
};

// Bytes of one pixel row of a lossless bitmap: 1, 2 or 4 bytes per pixel for
// formats 3, 4 and 5, rounded up to a multiple of 4.
uint64_t LosslessRowBytes(int format, int width);

// Lossless bitmap: format 3 (8-bit colour-mapped), 4 (15-bit RGB in 16 bits:
// big-endian words 0RRRRRGG GGGBBBBB) or 5 (32 bits per pixel: PIX24 without
// alpha, premultiplied ARGB with), top row first. The pixels are taken as
// given; the alpha form is defined for formats 3 and 5.
// Code 36 with the alpha flag, 20 without.
class FDTDefineBitsLosslessBase : public FDT {
public:
    // Compresses the colour table (format 3: colourTableSize entries of 3
    // bytes, 4 with alpha) and the padded rows at zlib level 9. Throws
    // SWFError for a format other than 3, 4, 5, a size beyond 1..65535, a
    // format 3 table size outside 1..256, spans shorter than the bitmap needs,
    // or a failed compression.
    FDTDefineBitsLosslessBase(int format, int width, int height, int colourTableSize,
        std::span<const uint8_t> palette, std::span<const uint8_t> pixels, bool alpha);
    // Takes data the caller compressed in the same layout (copied).
    FDTDefineBitsLosslessBase(int format, int width, int height, int colourTableSize, bool alpha,
        std::span<const uint8_t> compressed);

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return m_alpha ? 36 : 20; }

    int Format() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool HasAlpha() const { return m_alpha; }
    const std::vector<uint8_t>& CompressedData() const { return m_compressed; }

private:
    void CheckHeader() const;

    int m_format;
    int m_width;
    int m_height;
    int m_colourTableSize;
    bool m_alpha;
    std::vector<uint8_t> m_compressed;
};

class FDTDefineBitsLossless : public FDTDefineBitsLosslessBase {
public:
    FDTDefineBitsLossless(int format, int width, int height, int colourTableSize,
        std::span<const uint8_t> palette, std::span<const uint8_t> pixels)
        : FDTDefineBitsLosslessBase(format, width, height, colourTableSize, palette, pixels, false)
    {
    }
};

class FDTDefineBitsLossless2 : public FDTDefineBitsLosslessBase {
public:
    FDTDefineBitsLossless2(int format, int width, int height, int colourTableSize,
        std::span<const uint8_t> palette, std::span<const uint8_t> pixels)
        : FDTDefineBitsLosslessBase(format, width, height, colourTableSize, palette, pixels, true)
    {
    }
};

} // namespace kv
