/*
 * Creates an object through its kind's factory, has the editor run its dialog, and then either
 * leaves it pending for placement or adds it to the document. InsertWithDialog covers the menu
 * kinds and finishes only sounds itself. InsertImageFile starts from a picture file and finishes
 * the placement at the drop point. Both pass HasContent to the editor as the test a confirmed
 * object must meet.
 */
#include "views/tools/dialog_insert.h"

#include "objects/object_edit_scope.h"
#include "objects/s_dim.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "objects/s_text.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <memory>

namespace kv {

namespace {

uint8_t KindOf(DialogInsert what)
{
    switch (what) {
    case DialogInsert::Note:
        return SHAP_DIM;
    case DialogInsert::Button:
        return SHAP_BUTTON;
    case DialogInsert::Text:
        return SHAP_TEXT;
    case DialogInsert::Sound:
        return SHAP_SOUND;
    case DialogInsert::Image:
        return SHAP_IMAGE;
    }
    // Reached only for a value outside the enumerators; the kind lookup is then made with 0.
    return 0;
}

// Whether a confirmed object holds what it needs to stay. Buttons stay when
// their wizard was finished, which is what a confirmed dialog means for them.
bool HasContent(const Shap& object)
{
    // An object whose class does not match its type fails the cast, leaves the switch and counts
    // as having no content.
    switch (object.type) {
    case SHAP_DIM:
        if (const auto* note = dynamic_cast<const SDim*>(&object))
            return !note->text.empty();
        break;
    case SHAP_TEXT:
        if (const auto* text = dynamic_cast<const SText*>(&object))
            return !text->text.empty();
        break;
    case SHAP_IMAGE:
        if (const auto* image = dynamic_cast<const SImage*>(&object))
            return image->item && image->item->HasPicture();
        break;
    case SHAP_SOUND:
        if (const auto* sound = dynamic_cast<const SSoundA*>(&object))
            return !sound->fileName.empty();
        break;
    default:
        return true;
    }
    return false;
}

} // namespace

int ToolOfDialogInsert(DialogInsert what)
{
    switch (what) {
    case DialogInsert::Note:
        return kToolNote;
    case DialogInsert::Button:
        return kToolButton;
    case DialogInsert::Sound:
        return kToolSound;
    case DialogInsert::Image:
        return kToolImage;
    case DialogInsert::Text:
        return kToolText;
    }
    return kToolIdle;
}

bool InsertWithDialog(ObjectEditor& editor, DialogInsert what, ObjectDialogs& dialogs)
{
    const ShapKindHooks* hooks = FindShapKind(KindOf(what));
    // All three are needed before anything is created: a registered kind, its factory and an
    // object store. Without them the tool is reset and no dialog opens.
    if (!hooks || !hooks->create || !editor.objects()) {
        editor.SelectTool();
        return false;
    }
    std::unique_ptr<Shap> object = hooks->create();
    object->type = KindOf(what);
    // A sound is never dragged into place, so its first corner is set here.
    if (what == DialogInsert::Sound)
        object->x1 = object->y1 = 0;
    // Ownership passes to the editor with this call, so the local pointer must not be used
    // afterwards, whatever the result.
    if (!editor.BeginDialogInsert(std::move(object), ToolOfDialogInsert(what), dialogs, HasContent))
        return false;
    if (what == DialogInsert::Sound) {
        // A sound has nothing to place: it joins the document now.
        std::unique_ptr<Shap> sound = editor.TakePendingObject();
        // The sound has already been taken out of the editor, so no placing tool is needed for it.
        editor.SelectTool();
        editor.AddObject(std::move(sound));
    }
    return true;
}

bool InsertImageFile(ObjectEditor& editor, const std::string& path, Point at, ObjectDialogs& dialogs)
{
    ShapList* store = editor.objects();
    const ShapKindHooks* hooks = FindShapKind(SHAP_IMAGE);
    if (!store || !hooks || !hooks->create)
        return false;
    // The picture is checked before an object exists, so an unreadable file ends here without a
    // dialog.
    SImageItem* item = store->GetImageItem(path, true);
    if (!item || !item->HasPicture())
        return false;
    std::unique_ptr<Shap> object = hooks->create();
    // On a failed cast the unique_ptr destroys the new object on return. The raw pointer only
    // serves to fill the fields before the object is moved away.
    auto* image = dynamic_cast<SImage*>(object.get());
    if (!image)
        return false;
    image->type = SHAP_IMAGE;
    image->item = item;
    image->fileName = path;
    if (!editor.BeginDialogInsert(std::move(object), kToolImage, dialogs, HasContent))
        return false;
    // Opened after the dialog is confirmed, so a cancelled drop never starts this step. It lasts
    // until the function returns and so spans both the start and the commit.
    ObjectEditScope step(editor.core().document(), "Drop");
    editor.StartNewObject(at);
    editor.CommitNewObject();
    return true;
}

} // namespace kv
