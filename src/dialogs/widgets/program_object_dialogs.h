// The program's property dialogs behind the objects layer's dialog seam: an
// object's Edit (from the Properties command or a double click in the view)
// opens its dialog through one of these. GUI thread only.
#pragma once

#include "dialogs/capture/capture_choices.h"
#include "dialogs/widgets/shapes/shape_object_dialogs.h"

#include <functional>

namespace kv {

class ProgramObjectDialogs : public ShapeObjectDialogs {
public:
    // The dialogs open over parent (not owned; may be null).
    explicit ProgramObjectDialogs(QWidget* parent)
        : ShapeObjectDialogs(parent)
        , m_parent(parent)
    {
    }

    bool RunTextDialog(TextDialogValues& values) override;
    bool RunNoteDialog(NoteDialogValues& values) override;
    bool RunTextFieldDialog(TextFieldDialogValues& values) override;
    // The picture dialog loads into, and the button wizard takes its face
    // pictures from, the active editing view's document.
    bool RunImageDialog(ImageDialogValues& values) override;
    bool RunButtonWizard(SButton& copy) override;
    bool RunColourfulNoteDialog(ColourfulNoteDialogValues& values) override;
    // The sound dialog works in the active editing view's project folder and
    // plays through the in-view playback's sound sink.
    bool RunSoundDialog(SoundDialogValues& values) override;

    // The program's microphone format, which the sound dialog records in and
    // its Setup changes (told through recordingFormatChanged when set).
    SoundChoice recordingFormat;
    std::function<void(const SoundChoice&)> recordingFormatChanged;

private:
    QWidget* m_parent;
};

} // namespace kv
