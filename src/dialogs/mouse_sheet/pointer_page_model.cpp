/*
 * Holds the state of the pointer page: a selected cursor of the document, a selected library row
 * and a preview that is a separate copy of an entry. Browse and ClickPreview change only the
 * preview; its hotspot reaches the library through CommitHotspot, SelectLibrary or Add. Replace
 * and Resume write to the document at once, so the constructor backs up each cursor's replacement
 * for Cancel to put back. Ok commits the preview's hotspot and saves the library.
 */
#include "dialogs/mouse_sheet/pointer_page_model.h"

#include "core/document/glimpser.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr int kEmptyRowHeight = 6;

} // namespace

PointerPageModel::PointerPageModel(glimpser* document, MouseArrow& library)
    : m_document(document)
    , m_lib(library)
{
    for (int i = 0; i < cursorCount(); ++i) {
        const cursor_item& c = m_document->track.cursors[size_t(i)];
        m_backups.push_back({ c.replacement, c.replacement_hotspot_x, c.replacement_hotspot_y });
    }
    // -1 stands for no selection. A cursor can be selected only when the document has one, so
    // methods that have tested m_cursor need no null check of m_document.
    m_cursor = cursorCount() > 0 ? 0 : -1;
}

int PointerPageModel::cursorCount() const
{
    return m_document ? std::clamp(m_document->track.cursor_count, 0, mouse_track::kMaxCursors) : 0;
}

int PointerPageModel::cursorRowHeight(int row) const
{
    if (row < 0 || row >= cursorCount())
        return kEmptyRowHeight;
    const cursor_item& c = m_document->track.cursors[size_t(row)];
    // A cursor 32 pixels high with a replacement of 48 gets a row of 48; one with neither picture
    // gets 6.
    int height = c.bitmap ? c.bitmap->height() : kEmptyRowHeight;
    if (c.replacement)
        height = std::max(height, c.replacement->height());
    return height;
}

int PointerPageModel::libraryRowHeight(int row) const
{
    if (row < 0 || size_t(row) >= m_lib.entries.size() || !m_lib.entries[size_t(row)]->picture)
        return kEmptyRowHeight;
    return m_lib.entries[size_t(row)]->picture->height();
}

bool PointerPageModel::canReplace() const
{
    return m_cursor >= 0 && m_library >= 0;
}

bool PointerPageModel::canResume() const
{
    return m_cursor >= 0 && m_document->track.cursors[size_t(m_cursor)].replacement != nullptr;
}

void PointerPageModel::SelectCursor(int row)
{
    m_cursor = row >= 0 && row < cursorCount() ? row : -1;
}

void PointerPageModel::SelectLibrary(int row)
{
    if (row < 0 || size_t(row) >= m_lib.entries.size()) {
        m_library = -1;
        m_previousLibrary = -1;
        return;
    }
    // Keeps a hotspot clicked in the preview when the user moves to another row. After Browse of a
    // file with another name the preview no longer stands for that row, and the name test leaves
    // the entry alone.
    if (m_previousLibrary >= 0 && size_t(m_previousLibrary) < m_lib.entries.size()) {
        ma& previous = *m_lib.entries[size_t(m_previousLibrary)];
        if (previous.name == m_preview.name) {
            previous.hotspot_x = m_preview.hotspot_x;
            previous.hotspot_y = m_preview.hotspot_y;
        }
    }
    const ma& chosen = *m_lib.entries[size_t(row)];
    m_preview.name = chosen.name;
    m_preview.hotspot_x = chosen.hotspot_x;
    m_preview.hotspot_y = chosen.hotspot_y;
    m_preview.folder = chosen.folder;
    m_preview.LoadPicture();
    m_library = row;
    m_previousLibrary = row;
}

void PointerPageModel::Browse(const fs::path& file)
{
    m_preview.name = file.filename().string();
    m_preview.folder = file.parent_path();
    m_preview.LoadPicture();
    m_canAdd = true;
}

int PointerPageModel::Add()
{
    if (!IsPlainFileName(m_preview.name))
        return -1;
    // The file has to be in the library folder before m_lib.Add, which loads the picture from
    // there.
    if (!SameFolder(m_lib.folder, m_preview.folder)) {
        std::error_code ec;
        fs::create_directories(m_lib.folder, ec);
        fs::copy_file(m_preview.folder / m_preview.name, m_lib.folder / m_preview.name,
            fs::copy_options::overwrite_existing, ec);
    }
    if (!m_lib.Add(m_preview.name, m_preview.hotspot_x, m_preview.hotspot_y))
        return -1;
    m_library = int(m_lib.entries.size()) - 1;
    return m_library;
}

void PointerPageModel::Delete()
{
    if (m_library < 0)
        return;
    const int row = m_library;
    m_lib.Remove(size_t(row));
    // The remembered row now holds another entry or none, so SelectLibrary must not write the
    // preview back to it.
    m_previousLibrary = -1;
    const int count = int(m_lib.entries.size());
    // Of three entries, deleting row 1 selects the one that moved up to row 1, and deleting row 2
    // selects row 1. Deleting the only entry passes -1, which clears the selection.
    SelectLibrary(row < count ? row : row - 1);
}

void PointerPageModel::CommitHotspot()
{
    if (m_library < 0)
        return;
    ma& entry = *m_lib.entries[size_t(m_library)];
    if (entry.name == m_preview.name) {
        entry.hotspot_x = m_preview.hotspot_x;
        entry.hotspot_y = m_preview.hotspot_y;
    }
}

void PointerPageModel::Replace()
{
    if (!canReplace())
        return;
    // Committed first, so that the replacement gets the hotspot last clicked in the preview.
    CommitHotspot();
    const ma& entry = *m_lib.entries[size_t(m_library)];
    cursor_item& c = m_document->track.cursors[size_t(m_cursor)];
    c.replacement_hotspot_x = entry.hotspot_x;
    c.replacement_hotspot_y = entry.hotspot_y;
    c.replacement = LoadPictureFile(entry.folder / entry.name);
}

void PointerPageModel::Resume()
{
    if (m_cursor < 0)
        return;
    cursor_item& c = m_document->track.cursors[size_t(m_cursor)];
    c.replacement.reset();
    c.replacement_hotspot_x = 0;
    c.replacement_hotspot_y = 0;
}

bool PointerPageModel::ClickPreview(int x, int y, int frameWidth, int frameHeight)
{
    // The frame's size is the limit, not the picture's, and the far edges are excluded: in a frame
    // 32 wide, x runs from 0 to 31.
    if (!m_preview.picture || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight)
        return false;
    m_preview.hotspot_x = x;
    m_preview.hotspot_y = y;
    return true;
}

bool PointerPageModel::Ok()
{
    CommitHotspot();
    return m_lib.Save();
}

void PointerPageModel::Cancel()
{
    for (size_t i = 0; i < m_backups.size(); ++i) {
        // Backup i belongs to cursor i. Without a document there are no backups, and the loop does
        // not run.
        cursor_item& c = m_document->track.cursors[i];
        c.replacement = m_backups[i].picture;
        c.replacement_hotspot_x = m_backups[i].hotspot_x;
        c.replacement_hotspot_y = m_backups[i].hotspot_y;
    }
}

} // namespace kv
