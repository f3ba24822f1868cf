/*
 * Holds the data side of a button: defaults, record, copying and the wizard edit. A new button
 * starts from the stored button settings, and a finished Edit writes its values back under the
 * same keys, so they become the next button's defaults. Edit gives the wizard a Clone and takes
 * its values over only when the wizard finishes. Face items are shared and counted: code that puts
 * an item into a slot must call UseItem, and code that clears or replaces it must call
 * LetGoOfItem. ReleaseResources lowers those counts, the destructor does not.
 */
#include "objects/s_button.h"

#include "objects/editing_view.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/project_objects.h"
#include "objects/s_image_item.h"
#include "platform/archive.h"

#include <cstdio>

namespace kv {

namespace {

std::string IndexedSuffix(const char* suffix, int i)
{
    return std::string(suffix) + std::to_string(i);
}

void UseItem(SImageItem* item)
{
    if (item)
        ++item->useCount;
}

// The count stops at zero, and the item itself is not deleted, since the container owns it.
// Setting the caller's slot to null keeps a second call from lowering the count again.
void LetGoOfItem(SImageItem*& item)
{
    if (item && item->useCount > 0)
        --item->useCount;
    item = nullptr;
}

} // namespace

std::string ButtonStyleFileName(int style, int state)
{
    char name[48];
    std::snprintf(name, sizeof name, "button%d_%d.tga", style, state);
    return name;
}

SButton::SButton(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_BUTTON;
    auto colour = [](const char* suffix, uint32_t fallback) {
        return uint32_t(GetObjectProfileInt(kButtonProfilePrefix, suffix, int(fallback)));
    };
    overTextColor = colour("_tcolor", overTextColor);
    downTextColor = colour("_tocolor", downTextColor);
    overFaceColor = colour("_fcolor", overFaceColor);
    downFaceColor = colour("_focolor", downFaceColor);
    overLineColor = colour("_lcolor", overLineColor);
    downLineColor = colour("_locolor", downLineColor);
    shadowColor = colour("_shadowcolor", shadowColor);
    offsetX = GetObjectProfileInt(kButtonProfilePrefix, "_offx", offsetX);
    offsetY = GetObjectProfileInt(kButtonProfilePrefix, "_offy", offsetY);
    faceKind = uint8_t(GetObjectProfileInt(kButtonProfilePrefix, "_type", faceKind));
    fillColor = colour("_fillcolor", fillColor);
    lineColor = colour("_linecolor", lineColor);
    textColor = colour("_color", textColor);
    lineWidth = GetObjectProfileInt(kButtonProfilePrefix, "_width", lineWidth);
    font = LoadFontProfile(kButtonProfilePrefix);

    // Without a view, document or container the face names are still read, but the face items stay
    // null.
    EditingView* view = CurrentEditingView();
    glimpser* document = view ? view->document() : nullptr;
    ProjectObjects* objects = document ? projectObjectsOf(*document) : nullptr;
    for (int i = 0; i < 4; ++i) {
        faceNames[size_t(i)] = GetObjectProfileString(kButtonProfilePrefix, IndexedSuffix("_name", i));
        if (!objects)
            continue;
        const std::string item = GetObjectProfileString(kButtonProfilePrefix, IndexedSuffix("_item", i));
        if (!item.empty()) {
            faceItems[size_t(i)] = objects->Shapes().GetImageItem(item, true);
            UseItem(faceItems[size_t(i)]);
        }
    }
}

SButton::~SButton() = default;

bool SButton::IsUnchanged() const
{
    // A missing fill or outline shape counts as a change, so Draw goes to BuildShapes before it
    // relies on the cache. A fresh button counts as changed too, because snapshotFaceKind starts
    // at a value that is no face kind.
    return Shap::IsUnchanged() && faceKind == snapshotFaceKind && shapes.fillShape && shapes.outlineShape;
}

void SButton::TakeSnapshot()
{
    Shap::TakeSnapshot();
    snapshotFaceKind = faceKind;
}

bool SButton::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(caption);
    for (auto& name : faceNames)
        ar.io(name);
    ar.io(overTextColor);
    ar.io(downTextColor);
    ar.io(overFaceColor);
    ar.io(downFaceColor);
    ar.io(overLineColor);
    ar.io(downLineColor);
    // Writing always uses the full layout. Reading a version 1 record leaves shadowColor as it
    // was.
    if (ar.isStoring() || version > 1)
        ar.io(shadowColor);
    ar.io(faceKind);
    if (ar.isStoring() || version > 6) {
        ar.io(actions.keyCode);
        ar.io(actions.mouseTrigger);
    }
    ar.io(offsetX);
    ar.io(offsetY);
    // With no font set, a default LogFont is written in its place, so the record keeps its layout.
    LogFont record = font.value_or(LogFont {});
    record.serialize(ar);
    if (ar.isStoring()) {
        ar.writeInt32(int32_t(actions.events.size()));
        for (auto& event : actions.events) {
            ar.io(event->kind);
            ar.io(event->value);
            ar.io(event->text1);
            ar.io(event->text2);
            ar.io(event->text3);
        }
        return true;
    }
    font = record;
    actions.events.clear();
    // A count of 100 needs 500 bytes left: with 499, the division gives 99 and the test throws. A
    // negative count passes the test and gives an empty list.
    const int32_t count = ar.readInt32();
    // Every action takes at least its kind byte and value.
    if (count > 0 && uint64_t(count) > ar.remaining() / 5)
        throw ArchiveException(ArchiveException::Cause::BadData, "SButton::Serialize: bad action count");
    for (int32_t i = 0; i < count; ++i) {
        auto event = std::make_unique<SEvent>();
        ar.io(event->kind);
        ar.io(event->value);
        ar.io(event->text1);
        // The version decides how many texts an action has: up to 6 only text1, from 7 text2 as
        // well, from 20 all three. Reading one too many would shift everything after it.
        if (version > 6)
            ar.io(event->text2);
        if (version > 19)
            ar.io(event->text3);
        actions.events.push_back(std::move(event));
    }
    return true;
}

void SButton::ReleaseResources()
{
    shapes.Reset();
    font.reset();
    actions.events.clear();
    for (auto& item : faceItems)
        LetGoOfItem(item);
}

std::unique_ptr<Shap> SButton::Clone() const
{
    auto copy = std::make_unique<SButton>(0, 0);
    CopyBaseTo(*copy);
    copy->faceKind = faceKind;
    copy->caption = caption;
    copy->faceNames = faceNames;
    // The constructor may have loaded face items from the settings and counted them. Without this
    // loop the assignment below would overwrite those pointers and leave their counts too high.
    for (auto& item : copy->faceItems)
        LetGoOfItem(item);
    copy->faceItems = faceItems;
    for (SImageItem* item : faceItems)
        UseItem(item);
    copy->offsetX = offsetX;
    copy->offsetY = offsetY;
    copy->actions.keyCode = actions.keyCode;
    copy->actions.mouseTrigger = actions.mouseTrigger;
    copy->overTextColor = overTextColor;
    copy->downTextColor = downTextColor;
    copy->overFaceColor = overFaceColor;
    copy->downFaceColor = downFaceColor;
    copy->overLineColor = overLineColor;
    copy->downLineColor = downLineColor;
    copy->shadowColor = shadowColor;
    copy->font = font;
    copy->actions.events.clear();
    for (const auto& event : actions.events)
        copy->actions.events.push_back(event->Clone());
    return copy;
}

bool SButton::Edit(ObjectDialogs& dialogs)
{
    std::unique_ptr<Shap> working = Clone();
    auto& copy = static_cast<SButton&>(*working);
    const bool finished = dialogs.RunButtonWizard(copy);
    // The clone took a use of each face item, so it must give them back when the wizard is not
    // finished too.
    if (!finished) {
        lastEditConfirmed = 0;
        copy.ReleaseResources();
        return false;
    }
    copy.CopyBaseTo(*this);
    faceKind = copy.faceKind;
    caption = copy.caption;
    faceNames = copy.faceNames;
    // The working copy still holds its own uses here. An item that only this button uses and the
    // wizard kept goes from 2 to 1, back to 2 in the loop below, and to 1 again when the copy is
    // released.
    for (auto& item : faceItems)
        LetGoOfItem(item);
    faceItems = copy.faceItems;
    for (SImageItem* item : faceItems)
        UseItem(item);
    offsetX = copy.offsetX;
    offsetY = copy.offsetY;
    actions.mouseTrigger = copy.actions.mouseTrigger;
    actions.keyCode = copy.actions.keyCode;
    overTextColor = copy.overTextColor;
    downTextColor = copy.downTextColor;
    overFaceColor = copy.overFaceColor;
    downFaceColor = copy.downFaceColor;
    overLineColor = copy.overLineColor;
    downLineColor = copy.downLineColor;
    shadowColor = copy.shadowColor;
    // From here on the font is set, which the dereference for SaveFontProfile needs.
    font = copy.font.value_or(LoadFontProfile(kButtonProfilePrefix));
    actions.events.clear();
    for (const auto& event : copy.actions.events)
        actions.events.push_back(event->Clone());
    lastEditConfirmed = 1;
    // This must come after the copying above, because it empties the copy's font, actions and face
    // slots.
    copy.ReleaseResources();

    SaveFontProfile(kButtonProfilePrefix, *font);
    WriteObjectProfileInt(kButtonProfilePrefix, "_tcolor", int(overTextColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_tocolor", int(downTextColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_fcolor", int(overFaceColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_focolor", int(downFaceColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_lcolor", int(overLineColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_locolor", int(downLineColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_shadowcolor", int(shadowColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_offx", offsetX);
    WriteObjectProfileInt(kButtonProfilePrefix, "_offy", offsetY);
    WriteObjectProfileInt(kButtonProfilePrefix, "_type", faceKind);
    WriteObjectProfileInt(kButtonProfilePrefix, "_fillcolor", int(fillColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_linecolor", int(lineColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_color", int(textColor));
    WriteObjectProfileInt(kButtonProfilePrefix, "_width", lineWidth);
    for (int i = 0; i < 4; ++i) {
        WriteObjectProfileString(kButtonProfilePrefix, IndexedSuffix("_name", i), faceNames[size_t(i)]);
        if (faceItems[size_t(i)])
            WriteObjectProfileString(
                kButtonProfilePrefix, IndexedSuffix("_item", i), faceItems[size_t(i)]->name);
    }
    return true;
}

uint32_t SButton::StateTextColor(int state) const
{
    return state == BUTTON_UP ? textColor : state == BUTTON_OVER ? overTextColor : downTextColor;
}

uint32_t SButton::StateFaceColor(int state) const
{
    return state == BUTTON_UP ? fillColor : state == BUTTON_OVER ? overFaceColor : downFaceColor;
}

uint32_t SButton::StateLineColor(int state) const
{
    return state == BUTTON_UP ? lineColor : state == BUTTON_OVER ? overLineColor : downLineColor;
}

void SButton::SetFace(int k, std::string name, SImageItem* item)
{
    // The mask keeps the index within the four slots: 5 becomes 1 and -1 becomes 3.
    const size_t i = size_t(k) & 3;
    LetGoOfItem(faceItems[i]);
    faceNames[i] = std::move(name);
    faceItems[i] = item;
    UseItem(item);
}

int SButton::Transition() const
{
    // A trigger value other than 0, 1 or 2, which a record can hold, also gives 6.
    return actions.mouseTrigger == 0 ? 9 : actions.mouseTrigger == 2 ? 7 : 6;
}

} // namespace kv
