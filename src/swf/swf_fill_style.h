// Fill styles of shape definitions: solid, gradient and bitmap fills, their
// morph counterparts, gradient records, and the fill style array with its
// extended count. Every style owns the colours, matrices and records it is
// given and writes itself into an SWFStream.
#pragma once

#include "swf/swf_color.h"
#include "swf/swf_matrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

// Fill style type bytes.
namespace fill_type {
constexpr uint8_t kSolid = 0x00;
constexpr uint8_t kLinearGradient = 0x10;
constexpr uint8_t kRadialGradient = 0x12;
constexpr uint8_t kRepeatingBitmap = 0x40;
constexpr uint8_t kClippedBitmap = 0x41;
} // namespace fill_type

// Writes a style count: one byte below 255, else FF followed by a 16-bit
// count (so 255 is written FF FF 00). Throws SWFError above 65535.
void WriteStyleCount(SWFStream& stream, size_t count);

class FAFillStyle {
public:
    FAFillStyle() = default;
    FAFillStyle(const FAFillStyle&) = delete;
    FAFillStyle& operator=(const FAFillStyle&) = delete;
    virtual ~FAFillStyle() = default;
    virtual void Write(SWFStream& stream) const = 0;
};

class FFillStyle : public FAFillStyle { };
class FMorphFillStyle : public FAFillStyle { };

class FAGradRecord {
public:
    FAGradRecord() = default;
    FAGradRecord(const FAGradRecord&) = delete;
    FAGradRecord& operator=(const FAGradRecord&) = delete;
    virtual ~FAGradRecord() = default;
    virtual void Write(SWFStream& stream) const = 0;
};

// One stop of a gradient: ratio 0..255 and its colour.
class FGradRecord : public FAGradRecord {
public:
    FGradRecord(uint8_t ratio, const SWFColor& colour);
    void Write(SWFStream& stream) const override;

    uint8_t ratio;
    SWFColor colour;
};

class FMorphGradRecord : public FAGradRecord {
public:
    FMorphGradRecord(
        uint8_t startRatio, const SWFColor& startColour, uint8_t endRatio, const SWFColor& endColour);
    void Write(SWFStream& stream) const override;

    uint8_t startRatio;
    SWFColor startColour;
    uint8_t endRatio;
    SWFColor endColour;
};

using FGradRecordList = std::vector<std::unique_ptr<FGradRecord>>;
using FMorphGradRecordList = std::vector<std::unique_ptr<FMorphGradRecord>>;

class FFillStyleSolid : public FFillStyle {
public:
    explicit FFillStyleSolid(const SWFColor& colour);
    void Write(SWFStream& stream) const override;

    SWFColor colour;
};

// Linear (true) or radial (false) gradient. At most 255 records fit the
// one-byte count; Write throws SWFError for more.
class FFillStyleGradient : public FFillStyle {
public:
    FFillStyleGradient(bool linear, const SWFMatrix& matrix, FGradRecordList records);
    void Write(SWFStream& stream) const override;

    bool linear;
    SWFMatrix matrix;
    FGradRecordList records;
};

// A bitmap fill of a bitmap character: repeating (tiled) or clipped.
class FFillStyleBitmap : public FFillStyle {
public:
    FFillStyleBitmap(bool repeat, uint16_t bitmapId, const SWFMatrix& matrix);
    void Write(SWFStream& stream) const override;

    bool repeat;
    uint16_t bitmapId;
    SWFMatrix matrix;
};

class FMorphFillStyleSolid : public FMorphFillStyle {
public:
    FMorphFillStyleSolid(const SWFColor& startColour, const SWFColor& endColour);
    void Write(SWFStream& stream) const override;

    SWFColor startColour;
    SWFColor endColour;
};

class FMorphFillStyleGradient : public FMorphFillStyle {
public:
    FMorphFillStyleGradient(
        bool linear, const SWFMatrix& startMatrix, const SWFMatrix& endMatrix, FMorphGradRecordList records);
    void Write(SWFStream& stream) const override;

    bool linear;
    SWFMatrix startMatrix;
    SWFMatrix endMatrix;
    FMorphGradRecordList records;
};

class FMorphFillStyleBitmap : public FMorphFillStyle {
public:
    FMorphFillStyleBitmap(
        bool repeat, uint16_t bitmapId, const SWFMatrix& startMatrix, const SWFMatrix& endMatrix);
    void Write(SWFStream& stream) const override;

    bool repeat;
    uint16_t bitmapId;
    SWFMatrix startMatrix;
    SWFMatrix endMatrix;
};

// The fill styles of a shape in index order; index 1 is the first style and
// 0 means "no fill".
class FFillStyleArray {
public:
    FFillStyleArray() = default;
    FFillStyleArray(const FFillStyleArray&) = delete;
    FFillStyleArray& operator=(const FFillStyleArray&) = delete;
    FFillStyleArray(FFillStyleArray&&) noexcept = default;
    FFillStyleArray& operator=(FFillStyleArray&&) noexcept = default;
    virtual ~FFillStyleArray() = default;

    // Appends the style and returns its index (the new count).
    uint32_t Add(std::unique_ptr<FAFillStyle> style);
    uint32_t Count() const { return uint32_t(m_styles.size()); }
    // The count, then every style.
    virtual void Write(SWFStream& stream) const;

private:
    std::vector<std::unique_ptr<FAFillStyle>> m_styles;
};

} // namespace kv
