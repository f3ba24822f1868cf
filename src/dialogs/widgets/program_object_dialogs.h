// The program's property dialogs behind the objects layer's dialog seam: an
// object's Edit (from the Properties command or a double click in the view)
// opens its dialog through one of these. GUI thread only.
#pragma once

#include "dialogs/widgets/shapes/shape_object_dialogs.h"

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

private:
    QWidget* m_parent;
};

} // namespace kv
