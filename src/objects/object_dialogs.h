// ObjectDialogs: the property dialogs that an object's Edit opens. The dialog
// layer implements it and the editing view passes it to Edit; tests pass
// fakes. Each Run call shows its dialog modally with the values the caller
// filled in and, when the user confirms it (OK), writes the edited values
// back and returns true; on Cancel it returns false and leaves them alone.
// The defaults answer Cancel, so an implementation overrides only the
// dialogs it has. GUI thread only.
#pragma once

#include "platform/logfont.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class SButton;
class SImageItem;

// The picture dialog: the file name and the item it chose or loaded. The item
// belongs to the document's container (the dialog loads new pictures through
// ShapList::GetImageItem); null when it has none.
struct ImageDialogValues {
    std::string fileName;
    SImageItem* item = nullptr;
};

// The sound dialog: whether the sound has a file of its own (1) or not (0),
// one file-name field per choice, indexed by hasFile, and the streaming flag.
struct SoundDialogValues {
    int hasFile = 0;
    std::array<std::string, 2> fileNames;
    int streaming = 0;
};

// The text box dialog: the text, its colour (0x00BBGGRR, no alpha), font and
// alignment (0 left, 1 centred, 2 right). On OK the font is the one the user
// chose, or the one given in when the font was not changed.
struct TextDialogValues {
    std::string text;
    uint32_t textColour = 0;
    LogFont font;
    int align = 0;
};

// The note dialog: as the text box's, with the note kind (0 straight, 1
// rounded corners). The dialog's font button leaves the colour alone.
struct NoteDialogValues {
    std::string text;
    uint32_t textColour = 0;
    LogFont font;
    int align = 0;
    int noteKind = 0;
};

// The text field dialog: the default entry, colours (0x00BBGGRR), font and
// alignment, the field's options (0 or 1 each; transparency 1 means no
// border) and the name of the movie variable that holds the field's text.
struct TextFieldDialogValues {
    std::string text;
    uint32_t backgroundColour = 0xFFFFFF;
    uint32_t textColour = 0;
    LogFont font;
    int align = 0;
    int password = 0;
    int transparency = 0;
    int wordWrap = 0;
    int readOnly = 0;
    int multiline = 0;
    std::string variableName;
};

// The shape dialogs hold each colour as 0x00BBGGRR with, where the dialog
// keeps one, its alpha (255 opaque) apart. Line widths are pixels.

// The rectangle dialog (also for the control-bar rectangle): corner type 0
// square, 1 rounded.
struct RectDialogValues {
    int32_t cornerType = 0;
    uint32_t fillColour = 0xFFFFFF;
    uint32_t lineColour = 0;
    int32_t lineWidth = 1;
    uint8_t fillAlpha = 255;
    uint8_t lineAlpha = 255;
};

// The line dialog: line type 0 plain, 1 one arrow head, 2 both heads.
struct LineDialogValues {
    uint32_t fillColour = 0xFFFFFF;
    uint32_t lineColour = 0;
    int32_t lineWidth = 1;
    int32_t lineType = 0;
    uint8_t lineAlpha = 255;
    uint8_t fillAlpha = 255;
};

struct EllipsDialogValues {
    uint32_t fillColour = 0xFFFFFF;
    uint32_t lineColour = 0;
    int32_t lineWidth = 1;
    uint8_t lineAlpha = 255;
    uint8_t fillAlpha = 255;
};

// The loading bar's dialog: the outer rectangle and the bar, without alphas.
struct LoadingBarDialogValues {
    int32_t rectLineWidth = 1;
    int32_t barLineWidth = 1;
    uint32_t rectFillColour = 0xFFFFFF;
    uint32_t rectLineColour = 0;
    uint32_t barFillColour = 0;
    uint32_t barLineColour = 0;
};

// The colourful-note dialog: the note's RTF bytes, the file name of its skin,
// whether it shows its skin's arrow, and its arrow mode (3: none). On OK the
// text is the editor's, streamed out anew, and the skin the one chosen.
struct ColourfulNoteDialogValues {
    std::vector<uint8_t> rtf;
    std::string skinName;
    bool showArrow = true;
    int arrowMode = 1;
};

class ObjectDialogs {
public:
    virtual ~ObjectDialogs() = default;

    virtual bool RunImageDialog(ImageDialogValues&) { return false; }
    virtual bool RunSoundDialog(SoundDialogValues&) { return false; }
    virtual bool RunTextDialog(TextDialogValues&) { return false; }
    virtual bool RunNoteDialog(NoteDialogValues&) { return false; }
    virtual bool RunTextFieldDialog(TextFieldDialogValues&) { return false; }
    virtual bool RunRectDialog(RectDialogValues&) { return false; }
    virtual bool RunLineDialog(LineDialogValues&) { return false; }
    virtual bool RunEllipsDialog(EllipsDialogValues&) { return false; }
    virtual bool RunLoadingBarDialog(LoadingBarDialogValues&) { return false; }
    // The button wizard over a working copy of the button, which it edits in
    // place; true when the user finished it.
    virtual bool RunButtonWizard(SButton&) { return false; }
    virtual bool RunColourfulNoteDialog(ColourfulNoteDialogValues&) { return false; }
};

} // namespace kv
