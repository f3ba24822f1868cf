/*
 * Implements a text field: its box and text in the editor, its record in the project, and its
 * export as an SWF edit text. Draw caches the box shapes and rebuilds them when the object, zoom
 * or origin changes, while the text is set at each full draw. A field is tied to button and marker
 * events by its variable name alone, so Edit passes a new name through RenameVariable to those
 * events before it takes the name itself. In the movie a border becomes a separate rectangle one
 * depth below the field.
 */
#include "objects/s_edit.h"

#include "objects/editing_view.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/project_objects.h"
#include "objects/s_button.h"
#include "objects/s_group.h"
#include "objects/s_text.h"
#include "objects/shape_export.h"
#include "objects/text_block.h"
#include "objects/text_device.h"
#include "platform/archive.h"
#include "swf/hf/hf_edit_text.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_font_tags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

namespace {

constexpr std::string_view kEditPrefix = "edit";

// The player sets a field's text 2 pixels inside its bounds on every side;
// the bounds reach that far beyond the box, so that the text starts where
// the editor draws it, in every alignment. The player also sets the first
// line 2 pixels lower than the editor does: the bounds are raised as much.
constexpr int32_t kMovieGutter = 40;
constexpr int32_t kMovieTextRaise = 40;

// Goes up and is never set back here, so names made from it do not repeat within a run.
int g_fieldCounter = 0;

// Declared ahead because the two functions call each other for nested groups.
void RenameInObjects(
    std::list<std::unique_ptr<Shap>>& objects, const std::string& from, const std::string& to);

// Only buttons hold events here, and groups are searched for buttons at any depth. The casts rely
// on type matching the real class.
void RenameInObject(Shap& object, const std::string& from, const std::string& to)
{
    if (object.type == SHAP_BUTTON)
        RenameVariableIn(static_cast<SButton&>(object).actions.events, from, to);
    else if (object.type == SHAP_GROUP)
        RenameInObjects(static_cast<SGroup&>(object).children, from, to);
}

void RenameInObjects(
    std::list<std::unique_ptr<Shap>>& objects, const std::string& from, const std::string& to)
{
    for (auto& object : objects)
        RenameInObject(*object, from, to);
}

} // namespace

// Returns the number before raising it, so the first field is edit0. The constructor calls this
// for copies as well, which leaves gaps in the numbering.
int TakeFieldNumber()
{
    return g_fieldCounter++;
}

// Turns "a\r\nb" into "a\nb". A carriage return without a line feed is dropped too and leaves no
// break.
std::string StripCarriageReturns(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out.push_back(c);
    return out;
}

// Compares the whole name, with case, and only for IF and SET, the two kinds whose text2 is
// exported as a variable. Their text1 is left alone. Returns the number of events changed.
int RenameVariableIn(
    std::vector<std::unique_ptr<SEvent>>& events, const std::string& from, const std::string& to)
{
    int changed = 0;
    for (auto& event : events) {
        if ((event->kind == EVENT_IF || event->kind == EVENT_SET) && event->text2 == from) {
            event->text2 = to;
            ++changed;
        }
    }
    return changed;
}

SEdit::SEdit(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_EDIT;
    char name[32];
    // The longest int takes 11 characters, so the name fits the buffer with room to spare.
    std::snprintf(name, sizeof name, "edit%d", TakeFieldNumber());
    variableName = name;
    font = LoadFontProfile(kEditPrefix);
    fillColor = uint32_t(GetObjectProfileInt(kEditPrefix, "_fcolor", int(fillColor)));
    lineColor = uint32_t(GetObjectProfileInt(kEditPrefix, "_lcolor", int(lineColor)));
    lineWidth = GetObjectProfileInt(kEditPrefix, "_width", lineWidth);
    password = GetObjectProfileInt(kEditPrefix, "_pwd", password);
    border = GetObjectProfileInt(kEditPrefix, "_border", border);
    // Edit writes the same key with the same spelling; changing it in one place would lose the
    // saved setting.
    wordWrap = GetObjectProfileInt(kEditPrefix, "_wordwarp", wordWrap);
    multiline = GetObjectProfileInt(kEditPrefix, "_multiline", multiline);
    readOnly = GetObjectProfileInt(kEditPrefix, "_readonly", readOnly);
}

// Missing shapes count as a change, so a draw after ReleaseResources builds them again.
bool SEdit::IsUnchanged() const
{
    return Shap::IsUnchanged() && shapes.fillShape && shapes.outlineShape;
}

// The order of the fields is the file format. A record of version 7 or older has no alignment and
// keeps the one already set. Without a font a default LogFont is written, and loading sets the
// font in any case.
bool SEdit::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(text);
    LogFont record = font.value_or(LogFont {});
    record.serialize(ar);
    ar.io(password);
    ar.io(border);
    ar.io(wordWrap);
    ar.io(multiline);
    ar.io(readOnly);
    ar.io(variableName);
    if (ar.isStoring() || version > 7)
        ar.io(align);
    if (ar.isLoading())
        font = record;
    return true;
}

void SEdit::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    const double z = zoom / 100.0;
    // The shapes are built even for a field without a border, where they are not painted, so that
    // switching the border on needs no other step.
    if (!IsUnchanged() || !shapes.Fits(z, originX, originY)) {
        const VecPath box
            = RectanglePath(*art, originX + x1 * z, originY + y1 * z, originX + x2 * z, originY + y2 * z);
        shapes.Build(*art, box, lineWidth, z, originX, originY);
        TakeSnapshot();
    }
    if (border) {
        art->FillRendered(shapes.fillShape, fillColor);
        art->FillRendered(shapes.outlineShape, lineColor);
    }
    if (!font)
        return;
    const Rect view = ViewRect(originX, originY, zoom);
    // One asterisk for each byte of the text, line breaks included, so a password of several lines
    // shows as a single run.
    const std::string shown = password ? std::string(text.size(), '*') : text;
    RenderedTextDevice dc(*art, OpenObjectFont(ZoomedFont(*font, zoom)), (textColor & 0xFFFFFF00) | 0xFF);
    DrawTextBlock(dc, view.left, view.top, view.right, view.bottom, shown, align);
}

// Afterwards Draw paints no text, while Edit and AddToMovie fall back to the profile's font.
void SEdit::ReleaseResources()
{
    font.reset();
    shapes.Reset();
}

bool SEdit::Edit(ObjectDialogs& dialogs)
{
    // The dialog works on copies: a font chosen and then cancelled leaves
    // the field's own font as it was.
    TextFieldDialogValues values;
    values.textColour = textColor >> 8;
    values.backgroundColour = fillColor >> 8;
    // The dialog asks for transparency, the opposite of border; it is turned round again when the
    // values come back.
    values.transparency = border ? 0 : 1;
    values.password = password;
    values.wordWrap = wordWrap;
    values.readOnly = readOnly;
    values.multiline = multiline;
    values.variableName = variableName;
    values.text = text;
    values.align = align;
    values.font = font.value_or(LoadFontProfile(kEditPrefix));
    if (!dialogs.RunTextFieldDialog(values))
        return false;
    text = values.text;
    // Colours pass through the dialog without alpha and return opaque: 0x00336680 goes in as
    // 0x003366 and becomes 0x003366FF.
    textColor = (values.textColour << 8) | 0xFF;
    password = values.password;
    fillColor = (values.backgroundColour << 8) | 0xFF;
    wordWrap = values.wordWrap;
    readOnly = values.readOnly;
    font = values.font;
    align = uint8_t(std::clamp(values.align, 0, 2));
    border = values.transparency ? 0 : 1;
    multiline = values.multiline;
    if (values.variableName != variableName) {
        // Must run before the assignment below, because RenameVariable takes the old name from the
        // variableName member.
        RenameVariable(values.variableName);
        variableName = values.variableName;
    }
    SaveFontProfile(kEditPrefix, *font);
    WriteObjectProfileInt(kEditPrefix, "_fcolor", int(fillColor));
    WriteObjectProfileInt(kEditPrefix, "_lcolor", int(lineColor));
    WriteObjectProfileInt(kEditPrefix, "_width", lineWidth);
    WriteObjectProfileInt(kEditPrefix, "_pwd", password);
    WriteObjectProfileInt(kEditPrefix, "_border", border);
    WriteObjectProfileInt(kEditPrefix, "_wordwarp", wordWrap);
    WriteObjectProfileInt(kEditPrefix, "_multiline", multiline);
    WriteObjectProfileInt(kEditPrefix, "_readonly", readOnly);
    return true;
}

// Works on the document of the current editing view; without one no event is renamed, though Edit
// still changes the field's own name. Matching is by name alone, so events meant for another field
// of the same name are renamed too.
void SEdit::RenameVariable(const std::string& newName)
{
    EditingView* view = CurrentEditingView();
    glimpser* document = view ? view->document() : nullptr;
    ProjectObjects* objects = document ? projectObjectsOf(*document) : nullptr;
    if (!objects)
        return;
    RenameInObjects(objects->Shapes().objects, variableName, newName);
    for (auto& marker : objects->Markers())
        RenameVariableIn(marker->events, variableName, newName);
}

std::unique_ptr<Shap> SEdit::Clone() const
{
    auto copy = std::make_unique<SEdit>(0, 0);
    CopyBaseTo(*copy);
    copy->password = password;
    copy->border = border;
    copy->wordWrap = wordWrap;
    copy->readOnly = readOnly;
    copy->multiline = multiline;
    // Replaces the numbered name the constructor made. The copy therefore shares the original's
    // variable, and events that use the name apply to both.
    copy->variableName = variableName;
    copy->text = text;
    copy->align = align;
    copy->font = font;
    return copy;
}

int SEdit::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    const LogFont face = font.value_or(LoadFontProfile(kEditPrefix));
    // Counts the depths taken: the box, if there is one, lies at depth and the field just above
    // it.
    int used = 0;
    // The player's own border is black on white and a pixel larger: the box
    // is the editor's, a rectangle in the field's colours behind the field.
    if (border) {
        HFRectangle box(ShapeTwips(std::min(x1, x2), originX), ShapeTwips(std::min(y1, y2), originY),
            ShapeTwips(std::max(x1, x2), originX), ShapeTwips(std::max(y1, y2), originY));
        // Widths are held between 0 and 4 pixels, 0 to 80 twips.
        box.lineWidth = std::clamp(lineWidth, 0, 4) * 20;
        SetShapeColours(box, fillColor, lineColor);
        PlaceShapeFor(*this, box, stage, document, depth, frameOffset);
        ++used;
    }
    const int32_t left = ShapeTwips(std::min(x1, x2), originX), right = ShapeTwips(std::max(x1, x2), originX);
    const int32_t top = ShapeTwips(std::min(y1, y2), originY), bottom = ShapeTwips(std::max(y1, y2), originY);
    // A box from 10 to 110 across and 20 to 50 down, with the origin at 0, is 200 to 2200 by 400
    // to 1000 twips. The field's bounds become 160 to 2240 by 320 to 1000: gutter and raise add up
    // at the top and cancel at the bottom.
    HFEditText field(left - kMovieGutter, top - kMovieGutter - kMovieTextRaise, right + kMovieGutter,
        bottom + kMovieGutter - kMovieTextRaise, StripCarriageReturns(text));
    field.SetTextColor(SwfColourOf(textColor));
    field.password = password != 0;
    field.wordWrap = true;
    field.multiline = multiline != 0;
    field.border = false;
    field.SetEditable(readOnly == 0);
    field.SetVariableName(variableName);
    static constexpr uint8_t kSwfAlign[3]
        = { HFEditText::kAlignLeft, HFEditText::kAlignCentre, HFEditText::kAlignRight };
    // Loading does not limit align, so the index is held to 2 to stay within the table.
    field.align = kSwfAlign[std::min<int>(align, 2)];
    // Bold is set for a weight of exactly 700, not for other heavy weights.
    field.font
        = std::make_unique<FDTDefineFont2>(face.faceName(), 3, face.lfItalic != 0, face.lfWeight == 700);
    // The sign of lfHeight is dropped: -16 and 16 both give 320 twips. The 64-bit step lets the
    // lowest int32 be negated, and the cap keeps the result from wrapping in 16 bits.
    field.SetFontHeight(uint16_t(std::min<int64_t>(std::abs(int64_t(face.lfHeight)) * 20, 0xFFFF)));

    // These frames serve a field outside the movie scene. Within it, removal comes one frame after
    // the end's own frame, so that the field still shows there.
    uint32_t placeFrame = 0, removeFrame = uint32_t(frameOffset) + 3;
    if (scene == SCENE_MOVIE) {
        placeFrame = uint32_t(MovieFrameOf(startTime, document, frameOffset));
        removeFrame = uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1;
    }
    field.depth = depth + used;
    stage.GetFrame(placeFrame).AddObject(field);
    stage.GetFrame(removeFrame).RemoveObject(field);
    // Gives 2 with a border and 1 without, matching the depths used above.
    return used + 1;
}

} // namespace kv
