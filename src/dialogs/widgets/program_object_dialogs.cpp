/*
 * Opens the property dialogs over m_parent, handing the caller's values on by reference and
 * returning the dialog's result. The picture, button and sound dialogs also work on the document
 * being edited, which ActiveContainer looks up anew on each call from the current editing view.
 * Without a view they are still run, with null pointers or an unset folder.
 */
#include "dialogs/widgets/program_object_dialogs.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/button/button_sheet.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "dialogs/widgets/image_sound/sound_dialog.h"
#include "dialogs/widgets/note2/note2_dlg.h"
#include "dialogs/widgets/text/text_field_dialog.h"
#include "dialogs/widgets/text/text_properties_dialog.h"
#include "objects/editing_view.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/app_services.h"
#include "views/playback/playback_services.h"

namespace kv {

bool ProgramObjectDialogs::RunTextDialog(TextDialogValues& values)
{
    return RunTextBoxDialog(m_parent, values);
}

bool ProgramObjectDialogs::RunNoteDialog(NoteDialogValues& values)
{
    // The kv:: is needed: inside the class the bare name would find this method, which hides the
    // free function.
    return kv::RunNoteDialog(m_parent, values);
}

bool ProgramObjectDialogs::RunTextFieldDialog(TextFieldDialogValues& values)
{
    return kv::RunTextFieldDialog(m_parent, values);
}

namespace {

// The objects of the active editing view's document; null without one.
ShapList* ActiveContainer(glimpser** document)
{
    EditingView* view = CurrentEditingView();
    glimpser* doc = view ? view->document() : nullptr;
    // Set before the objects are looked up, so a caller can receive a document together with a
    // null list.
    if (document)
        *document = doc;
    ProjectObjects* objects = doc ? projectObjectsOf(*doc) : nullptr;
    return objects ? &objects->Shapes() : nullptr;
}

} // namespace

bool ProgramObjectDialogs::RunImageDialog(ImageDialogValues& values)
{
    return kv::RunImageDialog(m_parent, values, ActiveContainer(nullptr));
}

bool ProgramObjectDialogs::RunButtonWizard(SButton& copy)
{
    glimpser* document = nullptr;
    ShapList* container = ActiveContainer(&document);
    AppServices& services = appServices();
    const ButtonSheetPlaces places { services.GetProgramFolder() / "images",
        services.GetDataFolder() / "images", services.GetDataFolder() / "cumbut.dat" };
    return kv::RunButtonWizard(m_parent, copy, container, document, places);
}

bool ProgramObjectDialogs::RunColourfulNoteDialog(ColourfulNoteDialogValues& values)
{
    return kv::RunColourfulNoteDialog(m_parent, values);
}

namespace {

// The first sound of the objects that carries the streaming flag.
SSoundA* StreamingSound(ShapList* objects)
{
    if (!objects)
        return nullptr;
    // The cast gives null for objects of other kinds, which skips them.
    for (const auto& shap : objects->objects)
        if (auto* sound = dynamic_cast<SSoundA*>(shap.get()); sound && sound->streaming)
            return sound;
    return nullptr;
}

} // namespace

bool ProgramObjectDialogs::RunSoundDialog(SoundDialogValues& values)
{
    glimpser* document = nullptr;
    ShapList* objects = ActiveContainer(&document);
    SoundDialogPlace place;
    // The folder keeps its default unless both the document and its objects were found.
    if (document && objects)
        place.folder = document->folder;
    // The callbacks search the list anew on each call, so they see flags changed while the dialog
    // is open. They hold a plain pointer: the list has to outlive the dialog. A null list is
    // allowed, as StreamingSound tests for it.
    place.otherStreams = [objects] { return StreamingSound(objects) != nullptr; };
    place.clearOtherStreaming = [objects] {
        if (SSoundA* sound = StreamingSound(objects))
            sound->streaming = 0;
        // The rows are redrawn whether or not a flag was cleared, provided there is a timeline
        // strip.
        if (TimelineStrip* strip = CurrentTimelineStrip())
            strip->RedrawObjectRows();
    };
    place.format = recordingFormat;
    place.formatChanged = [this](const SoundChoice& format) {
        // Stored before the listener is told, so a listener that reads recordingFormat gets the
        // new value, and the next sound dialog starts from it.
        recordingFormat = format;
        if (recordingFormatChanged)
            recordingFormatChanged(format);
    };
    // Wrapped in a function, so the sink is fetched when it is asked for and not when the dialog
    // is set up.
    place.sink = [] { return PlaybackSoundSink(); };
    return kv::RunSoundDialog(m_parent, values, std::move(place));
}

} // namespace kv
