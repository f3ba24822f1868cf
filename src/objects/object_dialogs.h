// ObjectDialogs: the property dialogs that an object's Edit opens. The dialog
// layer implements it and the editing view passes it to Edit; tests pass
// fakes. Each Run call shows its dialog modally with the values the caller
// filled in and, when the user confirms it (OK), writes the edited values
// back and returns true; on Cancel it returns false and leaves them alone.
// The defaults answer Cancel, so an implementation overrides only the
// dialogs it has. GUI thread only.
#pragma once

#include <array>
#include <string>

namespace kv {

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

class ObjectDialogs {
public:
    virtual ~ObjectDialogs() = default;

    virtual bool RunImageDialog(ImageDialogValues&) { return false; }
    virtual bool RunSoundDialog(SoundDialogValues&) { return false; }
};

} // namespace kv
