// The button in an exported movie: one DefineButton2 whose state objects
// are face shapes, bitmaps and caption outlines, with its actions.
#include "objects/s_button.h"

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/util/movie_frame.h"
#include "objects/object_profile.h"
#include "objects/outline_path.h"
#include "objects/s_image_item.h"
#include "objects/swf_text_font.h"
#include "objects/text_device.h"
#include "platform/font_engine.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_button.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// Object colours keep red in bits 8 to 15, green in 16 to 23, blue in 24 to 31 and alpha in the
// low byte, so 0x0000FFFF is opaque red. SetLine and SwfColourOf unpack the same layout and must
// change together with this one.
void SetFill(HFShape& shape, uint32_t colour)
{
    shape.SetFillColor(uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24), uint8_t(colour));
}

void SetLine(HFShape& shape, uint32_t colour)
{
    shape.SetLineColor(uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24), uint8_t(colour));
}

// A face picture in the movie: its lossless bitmap, with alpha unless the
// picture has 8, 16 or 24 bits.
std::shared_ptr<HFBitmap_ex> FaceBitmap(const PackedImage& packed)
{
    const auto header = PackedImageHeader::read(packed);
    // An unreadable header gives null, which CustomButton and StyleSlice pass on as a button that
    // cannot be built.
    if (!header)
        return nullptr;
    const int depth = header->depth;
    return std::shared_ptr<HFBitmap_ex>(LosslessBitmap(packed, depth != 8 && depth != 16 && depth != 24));
}

} // namespace

SWFColor SwfColourOf(uint32_t colour)
{
    return SWFColor(uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24), uint8_t(colour));
}

// Works in twips, 20 to the pixel, from the origin: a left edge at 30 with the origin at 10 starts
// at 400. The corners must come sorted. A kind other than square or rounded gives null, which
// SimpleButton and AddToMovie dereference untested, so they may ask for no other kind.
std::unique_ptr<HFPolygon> ButtonFacePolygon(
    int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t originX, int32_t originY, int kind)
{
    const int32_t X = (minX - originX) * 20, Y = (minY - originY) * 20;
    const int32_t W = (maxX - minX) * 20, H = (maxY - minY) * 20;
    if (kind == BUTTON_SQUARE) {
        // The line steps are relative to the pen and add up to zero, which brings the outline back
        // to its start.
        auto polygon = std::make_unique<HFPolygon>(X, Y);
        polygon->LineTo(W, 0);
        polygon->LineTo(0, H);
        polygon->LineTo(-W, 0);
        polygon->LineTo(0, -H);
        return polygon;
    }
    if (kind == BUTTON_ROUNDED) {
        // A corner takes 200 twips, 10 pixels, from the end of a side, so the straight runs are
        // 400 shorter. CurveTo takes the step to the control point, then the step from there to
        // the end. For a face 100 pixels wide W is 2000: the top line runs from X + 200 to X +
        // 1800, and the first curve ends at X + 2000, Y + 200.
        auto polygon = std::make_unique<HFPolygon>(X + 200, Y);
        polygon->LineTo(W - 400, 0);
        polygon->CurveTo(200, 0, 0, 200);
        polygon->LineTo(0, H - 400);
        polygon->CurveTo(0, 200, -200, 0);
        polygon->LineTo(-W + 400, 0);
        polygon->CurveTo(-200, 0, 0, -200);
        polygon->LineTo(0, -H + 400);
        polygon->CurveTo(0, -200, 200, 0);
        return polygon;
    }
    return nullptr;
}

// A negative value counts as 0, the fraction is cut off after scaling, and the result stops at
// 65535 because SWF's go-to-frame action holds 16 bits. With a scale of 0.5, value 101 gives frame
// 50, or 55 when the document has a control bar.
uint32_t SButton::GotoFrameOf(int32_t value, const glimpser* document)
{
    const double r = TimeScaleOf(document ? document->play_speed : 1.0);
    int64_t frame = int64_t(std::trunc(std::max(value, 0) * r));
    if (document && document->control_bar_style != 0) {
        frame += 5;
        if (frame <= 4)
            frame = 5;
    }
    return uint32_t(std::min<int64_t>(frame, 0xFFFF));
}

// Measures the caption once for all the button's states. It also stores the scale in the
// captionScale member, so calling it changes the button.
SButton::SwfCaption SButton::MeasureSwfCaption(int originX, int originY, bool byDistance)
{
    SwfCaption caption;
    const LogFont lf = font.value_or(LoadFontProfile(kButtonProfilePrefix));
    const int32_t size = GlyphSizeOf(lf);
    // A character height (negative lfHeight) or a cell height: the caption
    // keeps its size either way.
    caption.scale = double(std::abs(int64_t(lf.lfHeight)) + 1) / double(size + 1);
    captionScale = caption.scale;
    LogFont glyphLf = lf;
    // Asking for 20 times the glyph size makes the extents come out in twips; the scale then
    // brings them to the wanted height. An lfHeight of 23 with a glyph size of 19 gives 24 / 20 =
    // 1.2.
    glyphLf.lfHeight = -20 * size;
    caption.glyphs = OpenObjectFont(glyphLf);
    const Size extent = caption.glyphs->textExtent(this->caption);
    const double width = extent.cx * caption.scale;
    const double height = (extent.cy + caption.glyphs->outlineMetrics().otmDescent) * caption.scale;

    const int32_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const int32_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const double W = (maxX - minX) * 20.0, H = (maxY - minY) * 20.0;
    // The two modes differ when the caption is larger than the face. For a face of 2000 twips and
    // a caption of 2400, the signed offset is -200, which centres the caption and lets it stick
    // out on both sides; the distance gives 200 and starts it inside the left edge.
    const double dx = byDistance ? std::abs(W - width) : W - width;
    const double dy = byDistance ? std::abs(H - height) : H - height;
    caption.x = int32_t(std::trunc(dx * 0.5)) + (minX - originX) * 20;
    caption.y = int32_t(std::trunc(dy * 0.5)) + (minY - originY) * 20;
    caption.top = (minY - originY) * 20;
    caption.bottom = (maxY - originY) * 20;
    return caption;
}

// The first call fixes caption.shift and later calls reuse it. That first call must be made
// without an offset, or centring would cancel dy; after it, the pressed caption and the shadow
// keep their distance from the plain one.
std::shared_ptr<HFPolygon> SButton::CaptionPolygon(
    SwfCaption& caption, int32_t dx, int32_t dy, uint32_t colour) const
{
    std::shared_ptr<HFPolygon> polygon
        = TextOutlinePolygon(this->caption, *caption.glyphs, caption.x + dx, caption.y + dy, caption.scale);
    if (!caption.shift) {
        const SWFRect b = polygon->GetBounds();
        // Compares the centre of the outline with that of the face. For a face from 0 to 600 and
        // an outline from 220 to 460, (680 - 600) / 2 = 40 and the shift is -60: the outline's
        // centre moves from 340 to 280, one pixel above the middle.
        caption.shift = -20 - int32_t((int64_t(b.ymin) + b.ymax - caption.top - caption.bottom) / 2);
    }
    polygon->translateX = 0;
    polygon->translateY = *caption.shift;
    polygon->lineWidth = 0;
    SetFill(*polygon, colour);
    return polygon;
}

// Adds the actions in list order under one transition. An event whose kind has no case leaves the
// action null and adds nothing, and a key code outside 1 to 127 sets no key.
void SButton::AddActions(HFButton& button, const glimpser* document) const
{
    const int transition = Transition();
    button.SetTransition(transition);
    if (actions.keyCode >= 1 && actions.keyCode <= 127)
        button.SetKeyPress(actions.keyCode);
    const auto& events = actions.events;
    for (size_t i = 0; i < events.size(); ++i) {
        const SEvent& event = *events[i];
        std::unique_ptr<HFAction> action;
        switch (event.kind) {
        case EVENT_PLAY:
            action = std::make_unique<HFActionPlay>();
            break;
        case EVENT_STOP:
            action = std::make_unique<HFActionStop>();
            break;
        case EVENT_GETURL:
            action = std::make_unique<HFActionGetURL>(event.text1, event.text3);
            break;
        case EVENT_GOTOFRAME:
            action = std::make_unique<HFActionGoToFrame>(GotoFrameOf(event.value, document));
            break;
        case EVENT_IF:
            // text2 is the variable's name, which RenameVariableIn rewrites for this kind and for
            // EVENT_SET. The distance is measured from this event's index, so i must refer to the
            // same list that is being exported.
            action
                = std::make_unique<HFActionIF>(event.text2, event.text1, MeasureActionBlock(events, i) + 5);
            break;
        case EVENT_ELSE:
            action = std::make_unique<HFActionJump>(MeasureActionBlock(events, i));
            break;
        case EVENT_SET:
            action = std::make_unique<HFActionSet>(event.text2, event.text1);
            break;
        default:
            break;
        }
        if (action)
            button.AddAction(*action, transition);
    }
}

std::unique_ptr<HFButton> SButton::SimpleButton(int originX, int originY)
{
    const int32_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const int32_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    SwfCaption caption = MeasureSwfCaption(originX, originY, true);
    // The border in twips stops at 4 pixels: a width of 3 gives 60, a width of 9 gives 80.
    const int32_t border = lineWidth <= 4 ? lineWidth * 20 : 80;
    auto faceOf = [&](int32_t ox, int32_t oy, uint32_t fill, uint32_t line) {
        std::shared_ptr<HFPolygon> face = ButtonFacePolygon(minX, minY, maxX, maxY, ox, oy, faceKind);
        SetFill(*face, fill);
        SetLine(*face, line);
        face->lineWidth = border;
        return face;
    };
    auto upFace = faceOf(originX, originY, fillColor, lineColor);
    auto upCaption = CaptionPolygon(caption, 0, 0, textColor);
    auto overFace = faceOf(originX, originY, overFaceColor, overLineColor);
    auto overCaption = CaptionPolygon(caption, 0, 0, overTextColor);
    // Taking the offset from the origin moves the face the other way: an offsetX of 2 puts it 40
    // twips further right, the same as the caption's 2 * 20, so both move as one.
    auto downFace = faceOf(originX - offsetX, originY - offsetY, downFaceColor, downLineColor);
    auto downCaption = CaptionPolygon(caption, offsetX * 20, offsetY * 20, downTextColor);
    // The up pair is passed again for SWF's fourth state, the hit area, which therefore stays put
    // while the pressed face is shifted.
    return std::make_unique<HFButton>(
        upFace, upCaption, overFace, overCaption, downFace, downCaption, upFace, upCaption);
}

// One missing face or unreadable picture gives up the whole button: AddToMovie gets null and
// places nothing.
std::unique_ptr<HFButton> SButton::CustomButton(int originX, int originY) const
{
    std::array<std::shared_ptr<HFObject>, 3> states;
    for (int s = 0; s < 3; ++s) {
        const SImageItem* item = faceItems[size_t(s)];
        if (!item)
            return nullptr;
        std::shared_ptr<HFBitmap_ex> bitmap = FaceBitmap(item->packedImage);
        const auto header = PackedImageHeader::read(item->packedImage);
        if (!bitmap || !header || header->width == 0 || header->height == 0)
            return nullptr;
        bitmap->translateX = (x1 - originX) * 20 - 2;
        bitmap->translateY = (y1 - originY) * 20 - 2;
        // Scales are 16.16 fixed point: a picture 100 wide in a box 150 wide gives 9830400 / 100 =
        // 98304, or 1.5. The shift needs 64 bits, since sizes from 32768 up would overflow 32.
        bitmap->scaleX = int32_t((int64_t(std::abs(x2 - x1)) << 16) / header->width);
        bitmap->scaleY = int32_t((int64_t(std::abs(y2 - y1)) << 16) / header->height);
        states[size_t(s)] = std::move(bitmap);
    }
    return std::make_unique<HFButton>(states[0], states[1], states[2], states[0]);
}

// Cuts one vertical strip from the state's picture: the two ends keep their proportions and the
// middle stretches between them. The slice must be 0 to 2, because the column after it is read
// too.
std::shared_ptr<HFBitmap_ex> SButton::StyleSlice(int originX, int originY, int state, int slice) const
{
    const SImageItem* item = faceItems[size_t(state)];
    if (!item)
        return nullptr;
    static constexpr int kColumns[4] = { 0, kStyleCap, kStyleWidth - kStyleCap, kStyleWidth };
    // The picture is whatever file the face name points to: a cut outside it
    // gives no slice.
    SurfacePtr piece = lossless_decode_rect(
        item->packedImage, Rect { kColumns[slice], 0, kColumns[slice + 1], kStyleHeight });
    if (!piece)
        return nullptr;
    std::shared_ptr<HFBitmap_ex> bitmap = FaceBitmap(lossless_encode(*piece, PACK_ZLIB));
    if (!bitmap)
        return nullptr;
    const int64_t H = uint16_t(std::abs(y2 - y1)), W = uint16_t(std::abs(x2 - x1));
    bitmap->translateY = (y1 - originY) * 20 - 2;
    // The drawn width of an end strip in twips: 320, or 16 pixels, when the box is kStyleHeight
    // tall, and 160 at half that height.
    const int32_t cap = int32_t(320 * H / kStyleHeight);
    if (slice == 0)
        bitmap->translateX = (x1 - originX) * 20 - 2;
    else if (slice == 1)
        bitmap->translateX = (x1 - originX) * 20 + cap - 2;
    else
        bitmap->translateX = (x2 - originX) * 20 - cap - 2;
    bitmap->scaleY = int32_t((H << 16) / kStyleHeight);
    // For the middle strip, take H equal to kStyleHeight and W of 100: the ends use 32 pixels, 68
    // remain, 13107 adds a fifth of a pixel, and dividing by 32 gives 139673, about 2.13. A strip
    // 32 columns wide then covers 68.2 pixels and slightly overlaps the joint.
    bitmap->scaleX = slice == 1 ? int32_t(((W << 16) - (H << 21) / kStyleHeight + 13107) / 32)
                                : int32_t((H << 16) / kStyleHeight);
    return bitmap;
}

std::unique_ptr<HFButton> SButton::StyleButton(int originX, int originY)
{
    // Tested first, so that a missing face returns before MeasureSwfCaption changes captionScale.
    for (int s = 0; s < 3; ++s)
        if (!faceItems[size_t(s)])
            return nullptr;
    SwfCaption caption = MeasureSwfCaption(originX, originY, false);
    std::array<std::shared_ptr<HFObject>, 3> captions;
    captions[0] = CaptionPolygon(caption, 0, 0, textColor);
    // One shadow, a pixel right and down, serves all three states. It must follow the first
    // caption, which fixes the shift without this offset.
    const std::shared_ptr<HFObject> shadow = CaptionPolygon(caption, 20, 20, shadowColor);
    captions[1] = CaptionPolygon(caption, 0, 0, overTextColor);
    captions[2] = CaptionPolygon(caption, 0, 0, downTextColor);
    std::array<std::vector<HFButton::StateObject>, 3> states;
    for (int s = 0; s < 3; ++s) {
        states[size_t(s)] = { captions[size_t(s)], shadow };
        for (int k = 0; k < 3; ++k) {
            std::shared_ptr<HFBitmap_ex> slice = StyleSlice(originX, originY, s, k);
            if (!slice)
                return nullptr;
            states[size_t(s)].push_back(std::move(slice));
        }
    }
    return std::make_unique<HFButton>(states[0], states[1], states[2]);
}

// Returns 1 even when no button could be built and nothing was placed.
int SButton::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    std::unique_ptr<HFButton> button;
    switch (faceKind) {
    case BUTTON_SQUARE:
    case BUTTON_ROUNDED:
        button = SimpleButton(originX, originY);
        break;
    case BUTTON_CUSTOM:
        button = CustomButton(originX, originY);
        break;
    case BUTTON_STYLE:
        button = StyleButton(originX, originY);
        break;
    case BUTTON_INVISIBLE: {
        std::shared_ptr<HFPolygon> area = ButtonFacePolygon(std::min(x1, x2), std::min(y1, y2),
            std::max(x1, x2), std::max(y1, y2), originX, originY, BUTTON_SQUARE);
        // Zero alpha and no line keep the shape unseen, while it still gives the button an area in
        // all four states.
        area->SetFillColor(0, 0, 0, 0);
        area->lineWidth = 0;
        button = std::make_unique<HFButton>(area, area, area, area);
        break;
    }
    default:
        break;
    }
    if (!button)
        return 1;
    AddActions(*button, document);
    // A loading-screen button shows on the loading frames, as the other
    // objects of that scene do.
    uint32_t placeFrame = 0, removeFrame = uint32_t(frameOffset) + 3;
    if (scene == SCENE_MOVIE) {
        placeFrame = uint32_t(MovieFrameOf(startTime, document, frameOffset));
        // Removed one frame after the end's own frame, so that the button still shows in that one.
        removeFrame = uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1;
    }
    // Set before both calls, so that placing and removing refer to the same depth.
    button->depth = depth;
    stage.GetFrame(placeFrame).AddObject(*button);
    stage.GetFrame(removeFrame).RemoveObject(*button);
    return 1;
}

} // namespace kv
