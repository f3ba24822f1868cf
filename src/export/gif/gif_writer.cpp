/*
 * Encodes a GIF into a byte vector by giving giflib a write callback in place of a file. A
 * successful open writes the header, the global colour table and the loop extension; addImage then
 * appends images, and finish closes the stream, after which the bytes are complete. The presence
 * of the stream object marks the writer as usable: encoding errors drop it, and later calls then
 * return false.
 */
#include "export/gif/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>

namespace kv {

namespace {

struct MapFree {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// giflib hands back the vector's address through UserData and takes a returned count other than
// length as a write error.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

// Owns the giflib stream until finish() closes it.
struct GifWriter::Stream {
    GifFileType* gif = nullptr;
    // Runs when a stream is dropped unfinished. Closing may still append bytes and its error is
    // ignored.
    ~Stream()
    {
        if (gif)
            EGifCloseFile(gif, nullptr);
    }
};

GifWriter::GifWriter() = default;
GifWriter::~GifWriter() = default;

bool GifWriter::open(Size screen, std::span<const GifColour> colours)
{
    // The format stores width and height in 16 bits and a colour table of at most 256 entries.
    if (screen.cx <= 0 || screen.cy <= 0 || screen.cx > 0xFFFF || screen.cy > 0xFFFF || colours.empty()
        || colours.size() > 256) {
        m_error = "The picture cannot be held in a GIF file.";
        return false;
    }
    m_bytes.clear();
    m_stream = std::make_unique<Stream>();
    int error = 0;
    m_stream->gif = EGifOpen(&m_bytes, appendBytes, &error);
    if (!m_stream->gif) {
        m_error = GifErrorString(error);
        return false;
    }
    // A GIF table's size must be a power of two from 2 up: 5 colours go 2, 4, 8 and leave three
    // black entries.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> table(size_t(size), GifColorType { 0, 0, 0 });
    for (size_t i = 0; i < colours.size(); ++i)
        table[i] = { colours[i].red, colours[i].green, colours[i].blue };
    // giflib keeps its own copy of the map with the screen, so this one may be freed on return.
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(size, table.data()));
    // Has to come before the screen descriptor, which writes the version stamp; the extensions
    // need GIF89a.
    EGifSetGifVersion(m_stream->gif, true);
    static const uint8_t kLoop[3] = { 1, 0, 0 }; // repeat forever
    if (!map || EGifPutScreenDesc(m_stream->gif, screen.cx, screen.cy, 8, 0, map.get()) != GIF_OK
        || EGifPutExtensionLeader(m_stream->gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK
        || EGifPutExtensionBlock(m_stream->gif, 11, "NETSCAPE2.0") != GIF_OK
        || EGifPutExtensionBlock(m_stream->gif, 3, kLoop) != GIF_OK
        || EGifPutExtensionTrailer(m_stream->gif) != GIF_OK) {
        // The message is fetched before the reset, which frees the object holding the error code.
        m_error = GifErrorString(m_stream->gif->Error);
        m_stream.reset();
        return false;
    }
    return true;
}

bool GifWriter::addImage(
    const Rect& rect, std::span<const uint8_t> indices, uint32_t delay, uint8_t transparent)
{
    if (!m_stream)
        return false;
    const int w = rect.width(), h = rect.height();
    // The size check keeps the row copies below within indices; surplus entries are ignored.
    if (w <= 0 || h <= 0 || indices.size() < size_t(w) * size_t(h)) {
        m_error = "An image of the GIF file is empty.";
        return false;
    }
    GraphicsControlBlock gcb {};
    // No disposal is requested, so the picture stays and the next image's transparent pixels
    // reveal it.
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = int(std::min<uint32_t>(delay, 0xFFFF));
    gcb.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    GifFileType* gif = m_stream->gif;
    // The control block applies to the image that follows it, so nothing may be written between
    // the two.
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK
        && EGifPutImageDesc(gif, rect.left, rect.top, w, h, false, nullptr) == GIF_OK;
    // EGifPutLine takes a writable row and may mask it in place, so each row goes through a copy.
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; ok && y < h; ++y) {
        std::copy_n(indices.data() + size_t(y) * size_t(w), size_t(w), line.data());
        ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    if (!ok) {
        m_error = GifErrorString(gif->Error);
        m_stream.reset();
    }
    return ok;
}

bool GifWriter::finish()
{
    if (!m_stream)
        return false;
    int error = 0;
    GifFileType* gif = m_stream->gif;
    // Taken out of the stream first, or the destructor would close it a second time.
    m_stream->gif = nullptr;
    m_stream.reset();
    // Closing writes the terminator; the error comes through the parameter because the GIF object
    // is freed.
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        m_error = GifErrorString(error);
        return false;
    }
    return true;
}

} // namespace kv
