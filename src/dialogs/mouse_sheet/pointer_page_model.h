// What the "Pointers" page of the mouse sheet does, without widgets: the
// project's pointer shapes, the pointer library, the preview entry with its
// hotspot, and the replacements chosen for each shape, undone by Cancel.
//
// The page shows this model; every button and list of the page calls one
// operation here. GUI thread only.
#pragma once

#include "dialogs/mouse_sheet/pointer_library.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kv {

class glimpser;

// A shape's replacement as the page found it.
struct PointerBackup {
    std::shared_ptr<const Dib> picture;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
};

class PointerPageModel {
public:
    // document may be null (then there are no shapes); both must outlive the
    // model. Takes the backups and selects shape 0 when there is one.
    PointerPageModel(glimpser* document, MouseArrow& library);

    int cursorCount() const;
    // Row height of a shape: the larger of its stacked bitmap's and its
    // replacement's height (6 without either); of a library entry: its
    // picture's height (6 without picture).
    int cursorRowHeight(int row) const;
    int libraryRowHeight(int row) const;

    int cursorSelection() const { return m_cursor; }
    int librarySelection() const { return m_library; }
    const ma& preview() const { return m_preview; }

    bool canReplace() const;
    bool canResume() const;
    bool canAdd() const { return m_canAdd; }
    bool canDelete() const { return m_library >= 0; }

    void SelectCursor(int row);
    // Selecting another library row first hands the hotspot edited in the
    // preview to the entry it was taken from.
    void SelectLibrary(int row);
    // The preview takes the chosen file (its picture when it is a PNG or TGA
    // file); its hotspot stays.
    void Browse(const std::filesystem::path& file);
    // Copies the preview's file into the library folder (when it lies
    // elsewhere) and adds an entry for it; a name already listed adds
    // nothing. Returns the new row or -1.
    int Add();
    // Removes the selected entry (its file stays) and selects the row now at
    // its place, or the one before.
    void Delete();
    // The selected shape gets its own copy of the selected entry's picture
    // and the entry's hotspot.
    void Replace();
    // The selected shape shows its recorded picture again.
    void Resume();
    // A click at (x, y), pixels from the preview frame's top-left corner, of
    // a frame of the size given: sets the preview's hotspot when the preview
    // has a picture and the point lies in the frame. True when it did.
    bool ClickPreview(int x, int y, int frameWidth, int frameHeight);

    // OK: commits the edited hotspot and writes the library. The shapes keep
    // their new replacements. False when the library could not be written.
    bool Ok();
    // Cancel: every shape gets back the replacement and hotspot it had.
    // Library changes stay in memory (written by the next OK).
    void Cancel();

private:
    void CommitHotspot();

    glimpser* m_document;
    MouseArrow& m_lib;
    ma m_preview;
    int m_previousLibrary = -1;
    int m_cursor = -1;
    int m_library = -1;
    bool m_canAdd = false;
    std::vector<PointerBackup> m_backups;
};

} // namespace kv
