/*
 * Builds the bodies of bitmap tags and hands each to WriteRecord with its tag code. JPEG bytes and
 * compressed lossless data are attached by pointer and length, while ids, sizes and marker bytes
 * are written into the body around them. Lossless bitmaps given as raw pixels do their work in the
 * constructor: the header is checked, the row sizes are computed, and table and rows are deflated
 * once, so that Write only emits header fields and the stored result.
 */
#include "swf/swf_bitmap_tags.h"

#include "core/util/zlib_stream.h"
#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <limits>
#include <string>

namespace kv {

namespace {

// The empty image that older players expect before the JPEG stream.
constexpr uint8_t kJpegPrefix[] = { 0xFF, 0xD9, 0xFF, 0xD8 };

void writeBytes(SWFStream& stream, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        stream.WriteByte(bytes[i]);
}

void checkData(const uint8_t* data, uint32_t length)
{
    if (!data && length)
        throw SWFError("bitmap data missing");
}

} // namespace

FDTReferencedData::FDTReferencedData(bool withId, const uint8_t* data, uint32_t length)
    : m_data(data)
    , m_length(length)
{
    // The data is checked before an id is drawn, so a rejected tag uses up no character id.
    checkData(data, length);
    if (withId)
        m_characterId = NextCharacterId();
}

void FDTDefineBits::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.AppendExternal(m_data, m_length);
    WriteRecord(stream, TagCode(), body);
}

void FDTJPEGTables::Write(SWFStream& stream) const
{
    SWFStream body;
    body.AppendExternal(m_data, m_length);
    WriteRecord(stream, TagCode(), body);
}

void FDTDefineBitsJPEG2::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    writeBytes(body, kJpegPrefix, sizeof kJpegPrefix);
    body.AppendExternal(m_data, m_length);
    body.WriteByte(0xFF);
    body.WriteByte(0xD9);
    WriteRecord(stream, TagCode(), body);
}

FDTDefineBitsJPEG3::FDTDefineBitsJPEG3(
    const uint8_t* jpeg, uint32_t jpegLength, const uint8_t* alpha, uint32_t alphaLength)
    : FDT(NextCharacterId())
    , m_jpeg(jpeg)
    , m_jpegLength(jpegLength)
    , m_alpha(alpha)
    , m_alphaLength(alphaLength)
{
    checkData(jpeg, jpegLength);
    checkData(alpha, alphaLength);
    // Write stores this length plus 6 in a 32-bit field, and the sum would wrap without this
    // limit.
    if (jpegLength > std::numeric_limits<uint32_t>::max() - 6)
        throw SWFError("JPEG data too large");
}

void FDTDefineBitsJPEG3::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    // Tells the reader where the alpha data starts: the JPEG length plus the four prefix bytes and
    // the closing FF D9, so 1000 bytes of JPEG give 1006.
    body.WriteDWord(m_jpegLength + 6);
    writeBytes(body, kJpegPrefix, sizeof kJpegPrefix);
    body.AppendExternal(m_jpeg, m_jpegLength);
    body.WriteByte(0xFF);
    body.WriteByte(0xD9);
    body.AppendExternal(m_alpha, m_alphaLength);
    WriteRecord(stream, TagCode(), body);
}

uint64_t LosslessRowBytes(int format, int width)
{
    const uint64_t bytesPerPixel = format == 3 ? 1 : format == 4 ? 2 : 4;
    // Adding 3 before the whole-number division rounds up: format 3 at width 5 gives 8 / 4 * 4 =
    // 8, and format 4 at width 3 gives 9 / 4 * 4 = 8.
    return (uint64_t(width) * bytesPerPixel + 3) / 4 * 4;
}

void FDTDefineBitsLosslessBase::CheckHeader() const
{
    if (m_format < 3 || m_format > 5)
        throw SWFError("lossless bitmap format " + std::to_string(m_format) + " is not 3, 4 or 5");
    if (m_width < 1 || m_width > 0xFFFF || m_height < 1 || m_height > 0xFFFF)
        throw SWFError("lossless bitmap size outside 1..65535");
    if (m_format == 3 && (m_colourTableSize < 1 || m_colourTableSize > 256))
        throw SWFError("colour table size outside 1..256");
}

FDTDefineBitsLosslessBase::FDTDefineBitsLosslessBase(int format, int width, int height, int colourTableSize,
    std::span<const uint8_t> palette, std::span<const uint8_t> pixels, bool alpha)
    : FDT(NextCharacterId())
    , m_format(format)
    , m_width(width)
    , m_height(height)
    , m_colourTableSize(colourTableSize)
    , m_alpha(alpha)
{
    // Has to run before the sizes below are computed, since a negative width or table size would
    // turn into a huge unsigned number there.
    CheckHeader();
    const size_t paletteBytes = format == 3 ? size_t(colourTableSize) * (alpha ? 4 : 3) : 0;
    const uint64_t pixelBytes = LosslessRowBytes(format, width) * uint64_t(height);
    if (palette.size() < paletteBytes)
        throw SWFError("colour table shorter than its size");
    if (pixels.size() < pixelBytes)
        throw SWFError("pixel rows shorter than the bitmap");
    if (pixelBytes > std::numeric_limits<uInt>::max())
        throw SWFError("bitmap too large to compress in one piece");

    // The colour table and the rows form one zlib stream, compressed from
    // the caller's memory without first copying them together.
    ZlibStream deflater(ZlibStream::Mode::Deflate, 9);
    if (!deflater.ok())
        throw SWFError("bitmap compression could not start");
    z_stream& z = deflater.get();
    // The buffer takes zlib's upper bound for both parts together, so the calls below need no loop
    // that refills the output.
    m_compressed.resize(deflateBound(&z, uLong(paletteBytes + pixelBytes)));
    z.next_out = m_compressed.data();
    z.avail_out = uInt(m_compressed.size());
    z.next_in = const_cast<Bytef*>(palette.data());
    z.avail_in = uInt(paletteBytes);
    // Formats 4 and 5 have no table bytes, and the call is skipped for them because zlib may
    // answer one without input with Z_BUF_ERROR. Z_NO_FLUSH keeps the stream open for the rows.
    int result = paletteBytes ? deflate(&z, Z_NO_FLUSH) : Z_OK;
    if (result == Z_OK) {
        z.next_in = const_cast<Bytef*>(pixels.data());
        z.avail_in = uInt(pixelBytes);
        result = deflate(&z, Z_FINISH);
    }
    const uLong packed = z.total_out;
    if (result != Z_STREAM_END)
        throw SWFError("bitmap compression failed (zlib " + std::to_string(result) + ")");
    m_compressed.resize(packed);
}

FDTDefineBitsLosslessBase::FDTDefineBitsLosslessBase(
    int format, int width, int height, int colourTableSize, bool alpha, std::span<const uint8_t> compressed)
    : FDT(NextCharacterId())
    , m_format(format)
    , m_width(width)
    , m_height(height)
    , m_colourTableSize(colourTableSize)
    , m_alpha(alpha)
    , m_compressed(compressed.begin(), compressed.end())
{
    // Only the header is checked here; that the bytes inflate to a matching table and rows is up
    // to the caller.
    CheckHeader();
}

void FDTDefineBitsLosslessBase::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteByte(uint32_t(m_format));
    body.WriteWord(uint32_t(m_width));
    body.WriteWord(uint32_t(m_height));
    // Format 3 alone carries a table size, stored less one so that 256 entries fit a byte as 255.
    if (m_format <= 3)
        body.WriteByte(uint32_t(m_colourTableSize - 1));
    if (m_compressed.size() > std::numeric_limits<uint32_t>::max())
        throw SWFError("lossless bitmap data too large");
    body.AppendExternal(m_compressed.data(), uint32_t(m_compressed.size()));
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
