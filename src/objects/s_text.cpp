/*
 * Shows a text box in the editing view and exports it as separate words. Draw scales the font with
 * ZoomedFont and lays the text out through a device on the current renderer; AddToMovie builds a
 * glyph font, splits the text into words and hands them to PlaceWords. Both need the optional
 * font, so after ReleaseResources neither shows any text. Edit stores the profile values that the
 * constructor reads for the next box.
 */
#include "objects/s_text.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/swf_text_font.h"
#include "objects/text_block.h"
#include "objects/text_device.h"
#include "platform/archive.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_stage.h"
#include "swf/hf/hf_text.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr std::string_view kTextPrefix = "text";

} // namespace

LogFont ZoomedFont(const LogFont& font, int zoom)
{
    if (zoom == 100)
        return font;
    // Sizes from a damaged record stay within what the font engine takes.
    auto scale = [z = zoom / 100.0](int32_t v) { return int32_t(std::clamp(std::trunc(v * z), -1e6, 1e6)); };
    LogFont scaled = font;
    // A height of -15 at zoom 50 gives -7.5, which is cut to -7.
    scaled.lfHeight = scale(font.lfHeight);
    scaled.lfWidth = scale(font.lfWidth);
    return scaled;
}

void PlaceWords(HFStage& stage, uint32_t placeFrame, uint32_t removeFrame,
    std::vector<std::unique_ptr<HFText>>& words, int depth)
{
    HFStageFrame& place = stage.GetFrame(placeFrame);
    for (auto& word : words) {
        // Three words from depth 5 take depths 5, 6 and 7, so the caller must count on one depth
        // for each word.
        word->depth = depth++;
        place.AddObject(*word);
    }
    HFStageFrame& remove = stage.GetFrame(removeFrame);
    for (auto& word : words)
        remove.RemoveObject(*word);
}

SText::SText(int32_t start, int32_t end)
    : Shap(start, end)
    , font(LoadFontProfile(kTextPrefix))
{
    type = SHAP_TEXT;
    align = uint8_t(GetObjectProfileInt(kTextPrefix, "_ag", 0));
    // The member's initial value serves as the fallback, so a profile without the entry leaves the
    // built-in colour.
    textColor = uint32_t(GetObjectProfileInt(kTextPrefix, "_color", int(textColor)));
    fillColor = uint32_t(GetObjectProfileInt(kTextPrefix, "_fcolor", int(fillColor)));
    lineColor = uint32_t(GetObjectProfileInt(kTextPrefix, "_lcolor", int(lineColor)));
    lineWidth = GetObjectProfileInt(kTextPrefix, "_width", lineWidth);
}

bool SText::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(text);
    // A released font is stored as a default LogFont, which keeps the record's layout the same
    // with or without a font.
    LogFont record = font.value_or(LogFont {});
    record.serialize(ar);
    // Storing writes the alignment whatever the version; when an older record is loaded, the value
    // the constructor took from the profile remains.
    if (ar.isStoring() || version > 7)
        ar.io(align);
    if (!ar.isStoring())
        font = record;
    if (version < 7) {
        fillColor = 0xFFFFFF00;
        lineColor = 0;
    }
    return true;
}

void SText::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    CArt2D* renderer = CArt2D::Current();
    if (!renderer || !font)
        return;
    const Rect view = ViewRect(originX, originY, zoom);
    // The low byte of textColor is its alpha; it is replaced by 255, so 0x33669900 is drawn as
    // 0x336699FF.
    RenderedTextDevice dc(
        *renderer, OpenObjectFont(ZoomedFont(*font, zoom)), (textColor & 0xFFFFFF00) | 0xFF);
    DrawTextBlock(dc, view.left, view.top, view.right, view.bottom, text, align);
}

void SText::ReleaseResources()
{
    font.reset();
}

bool SText::Edit(ObjectDialogs& dialogs)
{
    TextDialogValues values;
    values.text = text;
    // The dialog works without alpha: 0x336699FF goes in as 0x336699 and is shifted back with
    // alpha 255 on OK.
    values.textColour = textColor >> 8;
    values.font = font.value_or(LoadFontProfile(kTextPrefix));
    values.align = align;
    if (!dialogs.RunTextDialog(values))
        return false;
    text = values.text;
    textColor = (values.textColour << 8) | 0xFF;
    // Clamped before the cast, since 300 would otherwise wrap to 44 in a byte; here it becomes 2.
    align = uint8_t(std::clamp(values.align, 0, 2));
    font = values.font;
    SaveFontProfile(kTextPrefix, *font);
    WriteObjectProfileInt(kTextPrefix, "_ag", align);
    WriteObjectProfileInt(kTextPrefix, "_color", int(textColor));
    // The dialog does not offer these last three; the box's own values become the defaults.
    WriteObjectProfileInt(kTextPrefix, "_fcolor", int(fillColor));
    WriteObjectProfileInt(kTextPrefix, "_lcolor", int(lineColor));
    WriteObjectProfileInt(kTextPrefix, "_width", lineWidth);
    return true;
}

std::unique_ptr<Shap> SText::Clone() const
{
    auto copy = std::make_unique<SText>(0, 0);
    CopyBaseTo(*copy);
    copy->text = text;
    copy->align = align;
    copy->font = font;
    return copy;
}

int SText::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // A return of 1 without any word placed still uses up one depth for the caller.
    if (!font)
        return 1;
    // The box relative to the exported area.
    const int32_t left = std::min(x1, x2) - originX, right = std::max(x1, x2) - originX;
    const int32_t top = std::min(y1, y2) - originY, bottom = std::max(y1, y2) - originY;

    SwfTextFont glyphs = BuildSwfTextFont("morv", *font, text);
    if (!glyphs.font)
        return 1;
    textScale = glyphs.textScale;
    // Words are measured with the unzoomed font, as the box is in movie pixels here, not view
    // pixels.
    const TextDevice measure(OpenObjectFont(*font));
    std::vector<std::unique_ptr<HFText>> words;
    SwfTextBlock(measure, words, left, top, right, bottom, text, *glyphs.font,
        SwfTextStyle { textColor, true, textScale }, align);

    // Frames for an object outside the movie scene: with frameOffset 10 it is placed in frame 0
    // and removed in frame 13.
    uint32_t placeFrame = 0, removeFrame = uint32_t(frameOffset) + 3;
    if (scene == SCENE_MOVIE) {
        placeFrame = uint32_t(MovieFrameOf(startTime, document, frameOffset));
        // The extra frame keeps the text visible through its end frame: an end in frame 40 means
        // removal in frame 41.
        removeFrame = uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1;
    }
    PlaceWords(stage, placeFrame, removeFrame, words, depth);
    return int(words.size());
}

} // namespace kv
