/*
 * Keeps one picture, either a packed image record or a GIF animation, and turns it into bitmaps
 * for two uses. For drawing, CreateBitmap builds a bitmap on demand, and the frame methods write
 * GIF frames into that same bitmap, so every object sharing the item sees the frame set last. Draw
 * then shows that bitmap or a scaled copy of it. For a movie, PrepareExport builds SWF bitmaps
 * straight from the stored bytes and does not use the drawing caches.
 */
#include "objects/s_image_item.h"

#include "core/imaging/color_reduce.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/surface_resize.h"
#include "core/util/msglog.h"
#include "objects/object_versions.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/swf_error.h"

#include <algorithm>
#include <span>

namespace kv {

// The constructor and destructor are defined here because the header only forward-declares
// HFBitmap_ex, and destroying a unique_ptr needs the complete type.
SImageItem::SImageItem() = default;
SImageItem::~SImageItem() = default;

bool SImageItem::Serialize(Archive& ar, int version)
{
    if (ar.isStoring()) {
        ar.writeString(name);
        ar.writeInt32(int32_t(packedImage.size()));
        ar.writeBytes(packedImage.data(), packedImage.size());
        // An empty vector stands in for a missing GIF, so both cases go through the same writes
        // and the size becomes 0.
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& gifBytes = gif ? gif->bytes() : none;
        ar.writeInt32(int32_t(gifBytes.size()));
        ar.writeBytes(gifBytes.data(), gifBytes.size());
        return true;
    }
    name = ar.readString();
    const int32_t packedSize = ar.readInt32();
    // Tested before the cast below, which would turn a negative size into a huge unsigned one.
    if (packedSize < 0)
        throw ArchiveException(ArchiveException::Cause::BadData, "SImageItem::Serialize: negative size");
    packedImage = ar.readBlock(uint64_t(packedSize));
    gif.reset();
    // Older records end after the packed bytes; reading a size here would eat into whatever
    // follows them in the archive.
    if (version > kItemGifAfterV) {
        const int32_t gifSize = ar.readInt32();
        if (gifSize < 0)
            throw ArchiveException(
                ArchiveException::Cause::BadData, "SImageItem::Serialize: negative GIF size");
        if (gifSize > 0)
            gif = GifAnimation::Decode(ar.readBlock(uint64_t(gifSize)));
    }
    // CreateBitmap keeps a bitmap that exists, so without these resets the item would go on
    // showing the picture it held before reading.
    bitmap.reset();
    scaledBitmap.reset();
    currentFrame = 0;
    return true;
}

// The copy starts at frame 0 whatever frame this item shows. The export fields are not copied
// either: exportFormat stays all 0 in the copy, which PrepareStillExport takes as a picture the
// image pass has not handled.
std::unique_ptr<SImageItem> SImageItem::Clone() const
{
    auto copy = std::make_unique<SImageItem>();
    copy->name = name;
    copy->packedImage = packedImage;
    copy->useCount = useCount;
    copy->extraValue = extraValue;
    if (gif)
        copy->gif = gif->Clone();
    return copy;
}

// The packed record takes precedence over a GIF, and there is no falling back to the GIF when the
// record gives no bitmap. The bitmap can therefore still be null afterwards, which Draw and
// ComposeFrame test for.
void SImageItem::CreateBitmap()
{
    if (bitmap)
        return;
    if (!packedImage.empty()) {
        bitmap = record_to_bitmap(packedImage);
        return;
    }
    if (!gif)
        return;
    bitmap = CreateDib32(gif->screenWidth(), gif->screenHeight());
    // Must agree with the frame composed next, since SetFrameByTime composes nothing when the
    // wanted frame equals currentFrame.
    currentFrame = 0;
    ComposeFrame(0);
}

// Writes one frame at its own position into the bitmap and leaves the pixels outside the frame's
// rectangle alone. The bitmap must have 32 bits per pixel because each pixel is stored as four
// bytes.
void SImageItem::ComposeFrame(int index)
{
    if (!gif || !bitmap || bitmap->bitCount() != 32 || index < 0 || size_t(index) >= gif->frames().size())
        return;
    const GifFrame& frame = gif->frames()[size_t(index)];
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > bitmap->width()
        || frame.top + frame.height > bitmap->height())
        return; // a frame that does not fit is not composed
    const bool overlay = gif->overlay() != 0;
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* src = frame.indices.data() + size_t(y) * size_t(frame.width);
        uint8_t* dst = bitmap->scanLine(frame.top + y) + size_t(frame.left) * 4;
        for (int32_t x = 0; x < frame.width; ++x, dst += 4) {
            // This index is the pixel's palette entry and hides the parameter, which is the frame
            // number.
            const uint8_t index = src[x];
            // The bitmap stores blue, green, red, alpha while palette entries are red, green,
            // blue, hence the swapped subscripts. An index beyond the palette stays opaque black.
            uint8_t px[4] = { 0, 0, 0, 255 };
            if (int32_t(index) == frame.transparentIndex)
                px[3] = 0;
            else if (index < frame.palette.size())
                px[0] = frame.palette[index][2], px[1] = frame.palette[index][1],
                px[2] = frame.palette[index][0];
            // With a nonzero overlay flag the frame replaces its whole rectangle, transparent
            // pixels included. With 0, a transparent pixel keeps what was already in the bitmap.
            if (overlay || px[3] != 0)
                std::copy(px, px + 4, dst);
        }
    }
}

void DrawImageBlended(Canvas& canvas, int x, int y, int width, int height, const Dib& source, int sourceX,
    int sourceY, int sourceWidth, int sourceHeight)
{
    if (width <= 0 || height <= 0)
        return;
    canvas.AlphaBlend(Rect::fromSize(x, y, width, height), source,
        Rect::fromSize(sourceX, sourceY, sourceWidth, sourceHeight));
}

bool SImageItem::Draw(Canvas& canvas, int x, int y, int width, int height)
{
    CreateBitmap();
    if (!bitmap)
        return false;
    auto blit = [&](const Dib& dib) {
        DrawImageBlended(canvas, x, y, width, height, dib, 0, 0, dib.width(), dib.height());
    };
    // A GIF is stretched from the main bitmap at any size. Its pixels change with each frame, and
    // ComposeFrame does not refresh a scaled copy, so a kept one would show an old frame.
    if ((width == bitmap->width() && height == bitmap->height()) || packedImage.empty()) {
        scaledBitmap.reset();
        blit(*bitmap);
        return true;
    }
    if (scaledBitmap && scaledBitmap->width() == width && scaledBitmap->height() == height) {
        blit(*scaledBitmap);
        return true;
    }
    // A picture stretched beyond any screen is drawn from the main bitmap
    // rather than through a scaled copy of that size.
    constexpr int64_t kMaxScaledPixels = int64_t(1) << 24;
    // Multiplied in 64 bits because the product of two large sides overflows an int. 4096 × 4096
    // is exactly the limit and passes; 5000 × 4000 is drawn from the main bitmap.
    if (int64_t(width) * int64_t(height) > kMaxScaledPixels) {
        scaledBitmap.reset();
        blit(*bitmap);
        return true;
    }
    // A bitmap of another depth than 32 bits is drawn through a smoothly scaled copy, kept for
    // later draws of the same size. The copy is made from the packed record each time, never from
    // an earlier scaled copy, so losses do not add up. A 32-bit bitmap without a scaled copy is
    // stretched directly at the end.
    if (scaledBitmap || bitmap->bitCount() != 32) {
        scaledBitmap.reset();
        if (width > 0 && height > 0) {
            if (SurfacePtr surface = lossless_decode(packedImage))
                if (SurfacePtr scaled = surface_resize_smooth(*surface, width, height))
                    scaledBitmap = surface_to_bitmap(*scaled);
        }
        // Reached for an empty target rectangle as well as for a record that does not decode or
        // scale.
        if (!scaledBitmap)
            return false;
        blit(*scaledBitmap);
        return true;
    }
    blit(*bitmap);
    return true;
}

bool SImageItem::NextFrame()
{
    if (!gif)
        return false;
    // Building a missing GIF bitmap resets currentFrame to 0, so the first call on a fresh GIF of
    // several frames shows frame 1.
    CreateBitmap();
    currentFrame = (currentFrame + 1) % GetFrameCount();
    ComposeFrame(currentFrame);
    return true;
}

bool SImageItem::SetFrame(int index)
{
    if (!gif)
        return false;
    if (GetFrameCount() == 1)
        return true;
    CreateBitmap();
    const int count = GetFrameCount();
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: with 4 frames, -1 gives -1, then 3, then 3.
    currentFrame = ((index % count) + count) % count;
    ComposeFrame(currentFrame);
    return true;
}

bool SImageItem::SetFrameByTime(uint32_t ms)
{
    if (!gif || GetFrameCount() <= 1)
        return false;
    const auto& frames = gif->frames();
    uint64_t sum = 0;
    // The 10 ms added per frame keep the sum above zero even when all delays are 0, so the
    // remainder below never divides by zero.
    for (const GifFrame& f : frames)
        sum += uint64_t(f.delay) * 10 + 10;
    const uint64_t t = ms % sum;
    uint64_t total = 0;
    size_t i = 0;
    for (; i < frames.size(); ++i) {
        if (total >= t)
            break;
        total += uint64_t(frames[i].delay) * 10 + 10;
    }
    // Must come before the comparison with currentFrame: building the bitmap composes frame 0 and
    // sets currentFrame to match. Comparing first could skip a frame the new bitmap does not hold.
    CreateBitmap();
    if (i >= frames.size() || int(i) == currentFrame)
        return true;
    currentFrame = int(i);
    ComposeFrame(currentFrame);
    return true;
}

int SImageItem::GetFrameCount() const
{
    return gif ? int(gif->frames().size()) : 1;
}

int SImageItem::GetCurrentFrame() const
{
    return gif ? currentFrame : 0;
}

// Not const, because a currentFrame out of range is put back to 0 before it is used as a
// subscript. A delay of 9 gives 100 ms, by the same formula SetFrameByTime sums up.
int SImageItem::GetFrameDuration()
{
    if (!gif)
        return 0;
    if (currentFrame < 0 || currentFrame >= GetFrameCount())
        currentFrame = 0;
    return gif->frames()[size_t(currentFrame)].delay * 10 + 10;
}

// Reads only the record's header, so the size is known without unpacking the picture or building a
// bitmap. An unreadable header gives an empty size, even if there is a GIF.
Size SImageItem::GetSize() const
{
    if (!packedImage.empty()) {
        if (auto header = PackedImageHeader::read(packedImage))
            return { header->width, header->height };
        return {};
    }
    if (gif)
        return { gif->screenWidth(), gif->screenHeight() };
    return {};
}

namespace {

// Masks of a pixel whose bytes in memory are alpha, red, green, blue, read as a little-endian
// 32-bit number; alpha is the low byte left over.
constexpr uint32_t kArgbRed = 0xFF00, kArgbGreen = 0xFF0000, kArgbBlue = 0xFF000000;

bool IsJpeg(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Rounds up to a multiple of 4, as SWF bitmap rows require: 5 pixels of 1 byte take 8 bytes, 8
// pixels stay at 8.
size_t PaddedRowBytes(int width, int bytesPerPixel)
{
    return (size_t(width) * size_t(bytesPerPixel) + 3) & ~size_t(3);
}

// The surface's rows, each padded to a multiple of 4 bytes, one after another.
std::vector<uint8_t> PaddedRows(const Surface& s)
{
    const size_t row = PaddedRowBytes(s.width(), s.bytesPerPixel());
    // Zero-filled, so the padding bytes the row copies do not reach are 0.
    std::vector<uint8_t> rows(row * s.height(), 0);
    for (int y = 0; y < s.height(); ++y)
        std::copy_n(s.row(y), size_t(s.width()) * size_t(s.bytesPerPixel()), rows.data() + row * size_t(y));
    return rows;
}

// A picture rectangle of width × height pixels in twips, as the bitmaps of
// the export lie: from (-2, -2).
struct TwipBox {
    // At 20 twips per pixel, 100 pixels end at 1998; counted from -2 that is still the full 2000
    // twips.
    int32_t right, bottom;
    TwipBox(int width, int height)
        : right(width * 20 - 2)
        , bottom(height * 20 - 2)
    {
    }
};

} // namespace

// Tries the cheap way first, handing over the compressed stream untouched, and unpacks the picture
// only when its compression, depth, masks or row length rule that out.
std::unique_ptr<HFBitmap_ex> LosslessBitmap(const PackedImage& packed, bool alpha32)
{
    const auto header = packed_image_check(packed);
    if (!header || header->width == 0 || header->height == 0)
        return nullptr;
    const int w = header->width, h = header->height;
    const TwipBox box(w, h);
    const bool zlib = header->method != PACK_LZO;
    const bool paletteFits = header->palette_count >= 1 && header->palette_count <= 256;
    const bool argb
        = header->red_mask == kArgbRed && header->green_mask == kArgbGreen && header->blue_mask == kArgbBlue;
    // The stream begins right after the header. Its length leaves out the whole record overhead,
    // not just the header.
    const auto stream = std::span<const uint8_t>(packed).subspan(
        PackedImageHeader::kSize, packed.size() - PackedImageHeader::kRecordOverhead);
    // The row length has to match too, since rows inside a compressed stream cannot be padded
    // afterwards.
    if (zlib && header->depth == 8 && paletteFits && header->stride == PaddedRowBytes(w, 1)) {
        // 16 colours in 64 palette bytes carry alpha; in 48 bytes they do not.
        const bool alpha = header->paletteBytes() == uint64_t(header->palette_count) * 4;
        return std::make_unique<HFBitmap_ex>(
            -2, -2, box.right, box.bottom, 3, w, h, header->palette_count, alpha, stream);
    }
    if (zlib && header->depth == 32 && argb && header->stride == PaddedRowBytes(w, 4))
        return std::make_unique<HFBitmap_ex>(-2, -2, box.right, box.bottom, 5, w, h, 0, alpha32, stream);

    SurfacePtr picture = lossless_decode(packed);
    if (!picture)
        return nullptr;
    const bool ready = (picture->depth() == 8 && paletteFits) || (picture->depth() == 32 && argb);
    if (!ready)
        if (SurfacePtr converted = surface_reduce_colors(*picture, REDUCE_ARGB32, !alpha32))
            picture = std::move(converted);
    const std::vector<uint8_t> rows = PaddedRows(*picture);
    if (picture->depth() == 8) {
        // An 8-bit picture with an unfit palette should have been converted above; finding one
        // here means the conversion gave nothing.
        if (picture->palette_count() < 1 || picture->palette_count() > 256)
            return nullptr;
        const bool alpha = picture->paletteForm() == Surface::PaletteForm::Rgba4;
        return std::make_unique<HFBitmap_ex>(-2, -2, box.right, box.bottom, 3, w, h, picture->palette_count(),
            alpha, rows, std::span<const uint8_t>(picture->palette(), picture->paletteBytes()));
    }
    if (picture->depth() != 32)
        return nullptr;
    return std::make_unique<HFBitmap_ex>(
        -2, -2, box.right, box.bottom, 5, w, h, 0, alpha32, rows, std::span<const uint8_t>());
}

void SImageItem::PrepareExport()
{
    // PrepareGifExport appends to frameBitmaps, so a second run without clearing would double the
    // frames. Unlike in CreateBitmap, the GIF comes before the packed record here.
    exportBitmap.reset();
    frameBitmaps.clear();
    try {
        if (gif)
            PrepareGifExport();
        else if (!packedImage.empty())
            PrepareStillExport();
    } catch (const SWFError& error) {
        // A picture the movie cannot carry is left out of it.
        msglog_add("SImageItem::PrepareExport %s: %s", name.c_str(), error.what());
        // An error in a later frame leaves bitmaps of the earlier ones behind; dropping them keeps
        // half an animation out of the movie.
        exportBitmap.reset();
        frameBitmaps.clear();
    }
}

void SImageItem::PrepareStillExport()
{
    const auto [depth, width, height, lossless, kind] = exportFormat;
    const bool passRan = width > 0 && height > 0;
    // In this case packedImage holds a JPEG file instead of a packed record, so the size has to
    // come from exportFormat.
    if (passRan && lossless != 1 && IsJpeg(packedImage)) {
        const TwipBox box(width, height);
        exportBitmap = std::make_unique<HFBitmap_ex>(
            -2, -2, box.right, box.bottom, width, height, packedImage.data(), uint32_t(packedImage.size()));
        return;
    }
    // The image pass records the depth the picture had before it turned it
    // into the movie's form: only a 32-bit original has alpha to keep.
    const auto header = PackedImageHeader::read(packedImage);
    // A 24-bit picture that the pass turned into 32 bits still has 24 here and is exported without
    // alpha. Before the pass, the record's own depth decides.
    const int originalDepth = passRan ? depth : (header ? header->depth : 0);
    exportBitmap
        = LosslessBitmap(packedImage, originalDepth != 8 && originalDepth != 16 && originalDepth != 24);
}

void SImageItem::PrepareGifExport()
{
    const auto& frames = gif->frames();
    // Keeps the buffers the pass left and adds empty ones for frames without.
    framePixels.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const GifFrame& frame = frames[i];
        const size_t colours = size_t(GifFrameColourCount(frame));
        const size_t rowBytes = PaddedRowBytes(frame.width, 1) * size_t(frame.height);
        // A buffer holds 4 bytes per colour, then the padded index rows: 16 colours and 5 × 3
        // pixels make 64 + 24 = 88 bytes. Any other size means it is missing or does not fit the
        // frame, and it is built anew.
        if (framePixels[i].size() != colours * 4 + rowBytes)
            framePixels[i] = GifFrameBuffer(*gif, int(i));
        const std::span<const uint8_t> buffer = framePixels[i];
        const TwipBox box(frame.width, frame.height);
        frameBitmaps.push_back(std::make_unique<HFBitmap_ex>(-2, -2, box.right, box.bottom, 3, frame.width,
            frame.height, int(colours), true, buffer.subspan(colours * 4), buffer.first(colours * 4)));
    }
}

} // namespace kv
