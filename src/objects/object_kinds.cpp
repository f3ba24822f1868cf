// The kinds of this library, registered with the container's reader. Each
// kind built later adds its line here.
#include "objects/s_button.h"
#include "objects/s_dim.h"
#include "objects/s_edit.h"
#include "objects/s_ellips.h"
#include "objects/s_fc.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/s_sound_a.h"
#include "objects/s_text.h"
#include "objects/sdim2.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "platform/app_services.h"

namespace kv {

namespace {

// The cast is unchecked, so this hook may be registered only for a kind whose create makes an
// SImage. The lookup result replaces the old item pointer in every case, and MarkPicture later
// relies on it.
void LinkPicture(Shap& object, ShapList& container)
{
    auto& picture = static_cast<SImage&>(object);
    picture.item = container.FindImageItemByName(picture.fileName);
}

void MarkPicture(Shap& object)
{
    // A picture without an item is passed over. useCount grows once per object, so two pictures
    // sharing one item add 2 to it. Nothing here resets either field.
    if (SImageItem* item = static_cast<SImage&>(object).item) {
        item->used = true;
        ++item->useCount;
    }
}

void SoundFile(const Shap& object, std::vector<std::string>& names)
{
    const auto& sound = static_cast<const SSoundA&>(object);
    // An empty name means there is no file to report. Names are appended as they come, so two
    // sounds using the same file list it twice.
    if (!sound.fileName.empty())
        names.push_back(sound.fileName);
}

void RenameSoundFile(Shap& object, const std::string& from, const std::string& to)
{
    auto& sound = static_cast<SSoundA&>(object);
    // Only an exact, case-sensitive match of the whole name is replaced.
    if (sound.fileName == from)
        sound.fileName = to;
}

// Custom faces are pictures of the project; style faces are the program's own
// pictures, loaded into the container when it lacks them.
void LinkButtonFaces(Shap& object, ShapList& container)
{
    auto& button = static_cast<SButton&>(object);
    // For other face kinds the item pointers stay as they were.
    if (button.faceKind != BUTTON_CUSTOM && button.faceKind != BUTTON_STYLE)
        return;
    // Names and items are paired by index, so faceNames must have at least as many entries as
    // faceItems.
    for (size_t i = 0; i < button.faceItems.size(); ++i) {
        const std::string& name = button.faceNames[i];
        // A style name has to be a bare file name, because it is joined to the program's images
        // folder below: "ok.png" is looked up, while "sub/ok.png" gives a null face. Custom names
        // may contain separators.
        if (name.empty()
            || (button.faceKind == BUTTON_STYLE && name.find_first_of("/\\") != std::string::npos)) {
            button.faceItems[i] = nullptr;
            continue;
        }
        if (button.faceKind == BUTTON_CUSTOM) {
            button.faceItems[i] = container.FindImageItemByName(name);
            continue;
        }
        // Style faces are searched for under their full path, so the load is requested only when
        // the container finds no item of that path.
        const std::string path = (appServices().GetProgramFolder() / "images" / name).string();
        SImageItem* item = container.FindImageItemByName(path);
        button.faceItems[i] = item ? item : container.GetImageItem(path, true);
    }
}

void MarkButtonFaces(Shap& object)
{
    for (SImageItem* item : static_cast<SButton&>(object).faceItems) {
        // LinkButtonFaces leaves null for faces without a picture. An item used by two faces of
        // one button is counted twice.
        if (item) {
            item->used = true;
            ++item->useCount;
        }
    }
}

// Asks each child's kind through the registry, so a nested group comes back to this function and
// its children's names are added to the same list. Children whose kind is unregistered or has no
// namedFiles hook are skipped.
void GroupFiles(const Shap& object, std::vector<std::string>& names)
{
    for (const auto& child : static_cast<const SGroup&>(object).children)
        if (const ShapKindHooks* hooks = FindShapKind(child->type); hooks && hooks->namedFiles)
            hooks->namedFiles(*child, names);
}

// Walks the children the same way as GroupFiles, so a rename reaches sounds at any depth of
// nesting.
void RenameGroupFile(Shap& object, const std::string& from, const std::string& to)
{
    for (const auto& child : static_cast<SGroup&>(object).children)
        if (const ShapKindHooks* hooks = FindShapKind(child->type); hooks && hooks->renameFile)
            hooks->renameFile(*child, from, to);
}

} // namespace

// Must run before objects are read, since ReadObjectRecord returns null for a kind that is not
// registered. Hooks left unset stay empty, and callers test a hook before using it, as GroupFiles
// does.
void RegisterBuiltinShapKinds()
{
    ShapKindHooks picture;
    picture.create = [] { return std::unique_ptr<Shap>(new SImage(0, 0)); };
    picture.linkImages = LinkPicture;
    picture.markImages = MarkPicture;
    RegisterShapKind(SHAP_IMAGE, picture);

    ShapKindHooks sound;
    sound.create = [] { return std::unique_ptr<Shap>(new SSoundA(0, 0)); };
    sound.namedFiles = SoundFile;
    sound.renameFile = RenameSoundFile;
    RegisterShapKind(SHAP_SOUND, sound);

    ShapKindHooks text;
    text.create = [] { return std::unique_ptr<Shap>(new SText(0, 0)); };
    RegisterShapKind(SHAP_TEXT, text);

    ShapKindHooks note;
    note.create = [] { return std::unique_ptr<Shap>(new SDim(0, 0)); };
    RegisterShapKind(SHAP_DIM, note);
    // The short form fills only the first member of ShapKindHooks, so it depends on create being
    // declared first there.
    RegisterShapKind(SHAP_DIM2, { [] { return std::unique_ptr<Shap>(new SDim2(0, 0)); } });
    RegisterShapKind(SHAP_RECT, { [] { return std::unique_ptr<Shap>(new SRect(0, 0)); } });
    RegisterShapKind(SHAP_FC, { [] { return std::unique_ptr<Shap>(new SFC(0, 0)); } });
    RegisterShapKind(SHAP_RECTBAR, { [] { return std::unique_ptr<Shap>(new SRectBar(0, 0)); } });
    RegisterShapKind(SHAP_LINE, { [] { return std::unique_ptr<Shap>(new SLine(0, 0)); } });
    RegisterShapKind(SHAP_ELLIPS, { [] { return std::unique_ptr<Shap>(new SEllips(0, 0)); } });

    ShapKindHooks button;
    button.create = [] { return std::unique_ptr<Shap>(new SButton(0, 0)); };
    button.linkImages = LinkButtonFaces;
    button.markImages = MarkButtonFaces;
    RegisterShapKind(SHAP_BUTTON, button);

    ShapKindHooks field;
    field.create = [] { return std::unique_ptr<Shap>(new SEdit(0, 0)); };
    RegisterShapKind(SHAP_EDIT, field);

    ShapKindHooks group;
    group.create = [] { return std::unique_ptr<Shap>(new SGroup(0, 0)); };
    // Images are linked and marked by the group's own methods, while file names go through the
    // registry walk above.
    group.linkImages
        = [](Shap& object, ShapList& container) { static_cast<SGroup&>(object).LinkImages(container); };
    group.markImages = [](Shap& object) { static_cast<SGroup&>(object).MarkUsedImages(); };
    group.namedFiles = GroupFiles;
    group.renameFile = RenameGroupFile;
    RegisterShapKind(SHAP_GROUP, group);
}

} // namespace kv
