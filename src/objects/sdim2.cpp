// The colourful note: record, picture, dialog, clone and export.
#include "objects/sdim2.h"

#include "core/imaging/packed_image.h"
#include "core/imaging/surface_bitmap.h"
#include "core/rtf/render_rich_text.h"
#include "objects/object_dialogs.h"
#include "objects/s_image_item.h"
#include "objects/skins/dim_manager.h"
#include "objects/std_string_record.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// Largest picture a note without skin makes for its text.
constexpr int32_t kMaxPlainSide = 4096;

} // namespace

SDim2::SDim2(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_DIM2;
}

// The corners may be stored in either order: x1 = 90 and x2 = 40 give left 40 and right 90.
Rect SDim2::NormalisedBox() const
{
    return { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
}

bool SDim2::IsUnchanged() const
{
    // The rich text is not compared, so code that changes rtfData must clear snapshotValid, as
    // Edit and Serialize do, or Draw keeps showing the old picture.
    return Shap::IsUnchanged() && snapshotValid && skinName == snapshotSkinName && arrowSide == snapshotSide
        && arrowMode == snapshotMode && arrowPos == snapshotPos
        && snapshotColours == std::array<uint32_t, 3> { fillColor, lineColor, textColor };
}

void SDim2::TakeSnapshot()
{
    Shap::TakeSnapshot();
    snapshotValid = 1;
    snapshotSkinName = skinName;
    snapshotSide = arrowSide;
    snapshotMode = arrowMode;
    snapshotPos = arrowPos;
    snapshotColours = { fillColor, lineColor, textColor };
}

bool SDim2::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(reserved);
    if (ar.isStoring()) {
        ar.writeInt32(int32_t(rtfData.size()));
        ar.writeBytes(rtfData.data(), rtfData.size());
        WriteStdString(ar, skinName);
    } else {
        const int32_t n = ar.readInt32();
        // Must come before the cast below, which would turn a negative length into a huge unsigned
        // one.
        if (n < 0)
            throw ArchiveException(ArchiveException::Cause::BadData, "colourful note: negative text length");
        rtfData = ar.readBlock(uint64_t(n));
        skinName = ReadStdString(ar);
    }
    ar.io(arrowSide);
    ar.io(arrowPos);
    ar.io(arrowMode);
    if (ar.isLoading()) {
        // Only the skin's name is in the record, so the pointer is looked up again; clearing the
        // snapshot makes the next full Draw render the loaded note.
        skin = noteSkins().Find(skinName);
        snapshotValid = 0;
    }
    return true;
}

SDim2::Geometry SDim2::ComputeGeometry() const
{
    Geometry g;
    const Rect box = NormalisedBox();
    if (!skin) {
        g.frame = g.picture = { 0, 0, box.width(), box.height() };
        return g;
    }
    g.picture = skin->GetImageSize(box, arrowSide, arrowMode);
    g.frame = skin->GetFrameRect(box, arrowSide, arrowMode);
    // Moves the picture so that its frame, not its arrow, lands on the box: a frame starting 30
    // pixels into the picture gives an offset of -30.
    g.offset = { -g.frame.left, -g.frame.top };
    const ArrowTip tip = skin->GetArrowTip(box, arrowSide, arrowMode, arrowPos);
    g.tip = { tip.x, tip.y };
    g.spanStart = tip.start;
    g.spanLength = tip.length;
    return g;
}

void SDim2::ForceOpaqueRect(Dib& bitmap, int left, int top, int width, int height)
{
    // A rectangle that does not fit is refused whole, not clipped. The sums are 64-bit so that
    // large coordinates cannot overflow and pass the test.
    if (bitmap.bitCount() != 32 || left < 0 || top < 0 || width < 0 || height < 0
        || int64_t(left) + width > bitmap.width() || int64_t(top) + height > bitmap.height())
        return;
    for (int y = top; y < top + height; ++y) {
        uint8_t* row = bitmap.scanLine(y);
        for (int x = left; x < left + width; ++x)
            row[x * 4 + 3] = 0xFF;
    }
}

void SDim2::RenderNote()
{
    // Dropping the old picture first means a failed render leaves noteImage null, which Draw and
    // AddToMovie test for.
    noteImage.reset();
    const Rect box = NormalisedBox();
    if (skin) {
        // The tints are fields of the skin object, not arguments, so they must be set before each
        // render. The shift drops the alpha byte.
        skin->darkTint = lineColor >> 8;
        skin->lightTint = fillColor >> 8;
        noteImage = skin->RenderImage(box, arrowSide, arrowMode, arrowPos);
        if (!noteImage)
            return;
        const Rect text = skin->GetTextRect(box, arrowSide, arrowMode);
        RenderRichText(*noteImage, text, rtfData);
        // Has to follow the text rendering, so that whatever alpha the text left in this area ends
        // up as 255 and the blend shows it solid.
        ForceOpaqueRect(*noteImage, text.left, text.top, text.width(), text.height());
        geometry = ComputeGeometry();
        return;
    }
    // Without its skin the note shows its text alone, in its box.
    geometry = ComputeGeometry();
    // Only the picture is capped: a box of 5000 x 300 gets a picture of 4096 x 300, while geometry
    // keeps the full size.
    const int32_t w = std::min(box.width(), kMaxPlainSide), h = std::min(box.height(), kMaxPlainSide);
    if (w < 1 || h < 1)
        return;
    noteImage = Dib::create(w, h, 32);
    if (noteImage)
        RenderRichText(*noteImage, { 0, 0, w, h }, rtfData);
}

void SDim2::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        auto view = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
            const int32_t X1 = ToView(originX, ax, zoom), Y1 = ToView(originY, ay, zoom);
            const int32_t X2 = ToView(originX, bx, zoom), Y2 = ToView(originY, by, zoom);
            return Rect { std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2) };
        };
        // The previous outline is drawn again with the side and geometry it had then, before those
        // are overwritten below; the current ones could give a different shape if the note changed
        // in between.
        if (outlineX2 != kNoOutline || outlineY2 != kNoOutline)
            DrawNoteOutline(canvas, view(outlineX1, outlineY1, outlineX2, outlineY2), outlineCopy.side,
                outlineCopy.geometry);
        outlineX1 = x1, outlineY1 = y1, outlineX2 = x2, outlineY2 = y2;
        outlineCopy = { geometry, arrowSide, arrowMode, arrowPos };
        DrawNoteOutline(canvas, view(x1, y1, x2, y2), arrowSide, geometry);
        return;
    }
    // The picture is rendered lazily, only when a compared field or the snapshot flag says it is
    // out of date; a plain redraw reuses it.
    if (!IsUnchanged()) {
        RenderNote();
        TakeSnapshot();
        lastZoom = zoom / 100.0;
        lastOriginX = originX;
        lastOriginY = originY;
    }
    if (!noteImage)
        return;
    const Rect box = NormalisedBox();
    const double z = zoom / 100.0;
    // With originX 10, zoom 50, box left 200 and offset -30, x is 10 + 0.5 * 170 = 95.
    const int x = int(std::trunc(originX + z * (int64_t(box.left) + geometry.offset.x)));
    const int y = int(std::trunc(originY + z * (int64_t(box.top) + geometry.offset.y)));
    const Rect source { 0, 0, noteImage->width(), noteImage->height() };
    canvas.AlphaBlend(Rect::fromSize(x, y, source.right, source.bottom), *noteImage, source);
}

void SDim2::ReleaseResources()
{
    // The text goes as well as the picture, so the note cannot be rendered with its text
    // afterwards.
    rtfData.clear();
    rtfData.shrink_to_fit();
    noteImage.reset();
}

bool SDim2::Edit(ObjectDialogs& dialogs)
{
    ColourfulNoteDialogValues values;
    values.rtf = rtfData;
    values.skinName = skinName;
    values.showArrow = arrowMode != kNoArrowMode;
    values.arrowMode = arrowMode;
    if (!dialogs.RunColourfulNoteDialog(values))
        return false;
    rtfData = std::move(values.rtf);
    skinName = values.skinName;
    skin = noteSkins().Find(skinName);
    // The text may be all that changed, and the snapshot would not notice that.
    snapshotValid = 0;
    // Without a skin there are no arrow sides to ask about, so the arrow fields stay as they were.
    if (!skin)
        return true;
    auto firstSideWithArrows = [&] {
        for (int s = 0; s < 4; ++s)
            if (skin->HasArrow(s))
                return s;
        return 0;
    };
    if (!values.showArrow) {
        // Saved only while an arrow is showing; confirming the dialog again with the arrow off
        // would otherwise replace the saved mode with kNoArrowMode.
        if (arrowMode != kNoArrowMode) {
            savedArrowMode = arrowMode;
            savedArrowSide = arrowSide;
        }
        arrowMode = kNoArrowMode;
        return true;
    }
    if (arrowMode == kNoArrowMode)
        arrowMode = savedArrowMode;
    // The newly chosen skin may have no arrow on the current side; the first of sides 0 to 3 that
    // has one is taken, or 0 if none does.
    if (!skin->HasArrow(arrowSide))
        arrowSide = firstSideWithArrows();
    return true;
}

std::unique_ptr<Shap> SDim2::Clone() const
{
    auto copy = std::make_unique<SDim2>(0, 0);
    CopyBaseTo(*copy);
    copy->rtfData = rtfData;
    copy->reserved = reserved;
    copy->skinName = skinName;
    copy->arrowSide = arrowSide;
    copy->arrowPos = arrowPos;
    copy->arrowMode = arrowMode;
    copy->skin = noteSkins().Find(skinName);
    // Comes last because it reads the fields and the skin set above; the picture and geometry are
    // made anew, not copied.
    copy->RenderNote();
    return copy;
}

int SDim2::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // A picture left by the editing view is reused; one is rendered here only if there is none.
    // Each return below is 1, so the note takes one depth even when nothing is placed.
    if (!noteImage)
        RenderNote();
    if (!noteImage)
        return 1;
    SurfacePtr surface = surface_from_bitmap32(*noteImage);
    if (!surface)
        return 1;
    const PackedImage packed = lossless_encode(*surface, PACK_ZLIB);
    if (packed.empty())
        return 1;
    std::unique_ptr<HFBitmap_ex> bitmap = LosslessBitmap(packed, true);
    if (!bitmap)
        return 1;
    const Rect box = NormalisedBox();
    // Worked out from the current box, while the geometry member holds the values of the last
    // render.
    const Geometry g = ComputeGeometry();
    // SWF positions are in twips, 20 to a pixel: box left 110, originX 10 and offset -30 give 70 *
    // 20 - 2 = 1398.
    bitmap->translateX = int32_t((int64_t(box.left) - originX + g.offset.x) * 20 - 2);
    bitmap->translateY = int32_t((int64_t(box.top) - originY + g.offset.y) * 20 - 2);
    bitmap->defined = false;
    bitmap->depth = depth;
    // MovieFrameOf holds times before the movie's start at its first frame.
    const uint32_t first = uint32_t(MovieFrameOf(startTime, document, frameOffset));
    // Removal is one frame after the end frame, so the note still shows in that frame.
    const uint32_t last = uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1;
    stage.GetFrame(first).AddObject(*bitmap);
    stage.GetFrame(last).RemoveObject(*bitmap);
    return 1;
}

} // namespace kv
