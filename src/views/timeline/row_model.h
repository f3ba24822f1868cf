// The timeline's object rows without a window: one row per track of the open
// project (the Mouse row, one row per annotation object of the movie scene
// with the top layer first, the Graphics row, one row per sound), their
// group glyphs, selection, vertical offset and scroll-bar ranges. The rows
// widget draws them (row_painter.h) and routes the pointer to them.
//
// The model points into the document it was given (not owned) and must be
// emptied (RemoveAllRows) before that document goes away; it then forgets it. Times are ms from
// the movie's start unless said otherwise; x and y are client pixels of the
// rows' pane. GUI thread only.
#pragma once

#include "platform/geom.h"
#include "views/timeline/sound_waveform.h"
#include "views/timeline/timeline_scale.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class glimpser;
class Shap;

enum TreeRowKind : int { ROW_OBJECT = 11, ROW_MOUSE = 12, ROW_GRAPHICS = 13, ROW_SOUND = 14 };

// The group line of an object or sound row.
enum RowGlyph : int {
    GLYPH_NONE = 0, // Mouse and Graphics rows
    GLYPH_HIDDEN = 10, // not the first row of a collapsed group
    GLYPH_COLLAPSED_HEAD = 11,
    GLYPH_LAST = 12,
    GLYPH_MIDDLE = 13,
    GLYPH_EXPANDED_HEAD = 15,
    GLYPH_ONLY = 16,
};

// The caption (untranslated) and icon of an object row by the object's kind
// code; an empty caption and icon -1 for a kind without one. Icon 11 (the
// colourful note) lies beyond the icon strip and shows nothing.
struct RowCaption {
    const char* text = "";
    int icon = -1;
};
RowCaption ObjectRowCaption(uint8_t type);

// A clickable element of a row, rebuilt by every paint of the row; markers
// outside the bar area are not entered.
struct RowHit {
    Rect rect;
    const void* item = nullptr; // the object, a frame or a cursor point
    bool endHandle = false;
};

struct TreeRow {
    int kind = ROW_OBJECT;
    std::string caption; // translated
    int icon = -1;
    Shap* object = nullptr; // object and sound rows; not owned
    bool selected = false;
    int glyph = GLYPH_NONE;
    // Sound rows: the waveform; empty when the file gave no samples or
    // while it is being read (waveTicket is then the load's ticket, else 0).
    std::optional<SoundWaveform> wave;
    uint64_t waveTicket = 0;
    // Set by painting: where the row, its boxes and its sound bar were drawn
    // ((-1, -1, -1, -1) and empty boxes when not drawn).
    Rect rowRect { -1, -1, -1, -1 };
    Rect eyeBox;
    Rect lockBox;
    int soundBarStartX = 0;
    int soundBarEndX = 0;
    std::vector<RowHit> hits;

    bool grouped() const { return kind == ROW_OBJECT || kind == ROW_SOUND; }
};

struct RowScrollBars {
    bool horizontalShown = false;
    // In 100-ms steps: the steps the ruler shows, and the greatest origin.
    int horizontalPage = 0;
    int horizontalMaximum = 0;
    bool verticalShown = false;
    int verticalPage = 0; // pixels
    int verticalMaximum = 0;
};

// A sound row's file to be read and reduced (LoadSoundWaveform), and the
// ticket that gives the result to the row (RowModel::SetWaveform).
struct WaveformRequest {
    uint64_t ticket = 0;
    std::filesystem::path file;
};

class RowModel {
public:
    // With a loader, sound rows get their waveform at once; without one
    // (the rows widget), each waits for SetWaveform with the ticket of its
    // request, so that no file is read on the GUI thread.
    using WaveformLoader = std::function<LoadedWaveform(const std::filesystem::path&)>;
    explicit RowModel(WaveformLoader loader = {});

    // Builds the rows of a document (both groups expanded, offset 0, the
    // Mouse row selected). Null: false and the rows are left alone. A sound
    // whose file cannot be read keeps its times and gets a row without
    // waveform; generated click and key sounds get none.
    bool SetDocument(glimpser* document);
    glimpser* document() const { return m_document; }
    // Frees every row and forgets the document.
    void RemoveAllRows();
    // A new object's row (after the Mouse row; a sound's at the end); it
    // becomes the only selected row and is brought into view. Nothing
    // without a document, for null or for another scene's object.
    void AddObjectRow(Shap* object);
    void RemoveObjectRow(Shap* object);
    // Object rows follow the document's object order.
    void ReorderRows();

    // The sound files to read for rows made since the last call.
    std::vector<WaveformRequest> TakeWaveformRequests();
    // Gives the ticket's row its waveform, and its sound the length the file
    // has (a sound added by AddObjectRow lengthens the movie to it). False
    // when that row is gone.
    bool SetWaveform(uint64_t ticket, LoadedWaveform loaded);

    const std::vector<std::unique_ptr<TreeRow>>& rows() const { return m_rows; }
    int RowOf(const Shap* object) const;

    // Selection.
    void SelectRow(int index); // the only selected row; -1 none
    void FocusObjectRow(const Shap* object);
    void SelectObjectRow(const Shap* object);
    void ClearRowSelection();
    bool IsMouseRowSelected() const;

    // Groups.
    bool GroupExpanded(int kind) const;
    void SetGroupExpanded(int kind, bool expanded);
    void AssignGlyphs();
    bool IsShown(const TreeRow& row) const { return row.glyph != GLYPH_HIDDEN; }
    int CountShownRows() const;

    // The pane: client size and the scroll bars' thickness.
    void SetViewport(int width, int height, int scrollBarWidth);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int scrollBarWidth() const { return m_sb; }
    TimelineScale scale;
    int32_t position = 0;
    int verticalOffset() const { return m_v; }

    // Recomputes the scroll bars (hides the vertical one and resets the
    // offset when everything fits).
    const RowScrollBars& UpdateScrollBars();
    const RowScrollBars& scrollBars() const { return m_bars; }
    // The right end of the row bars: the x of 100 ms after the movie's end
    // less 6, within the pane (left of a shown vertical bar), at least 0.
    int RowRight() const;

    // Vertical scrolling; each gives true when the offset changed.
    bool ScrollLines(int lines);
    bool SetVerticalOffset(int v);
    bool EnsureRowVisible(int index);
    // Page Up / Page Down: the row before / after the first selected one
    // becomes the only selected row. True when the selection moved.
    bool PageUp();
    bool PageDown();

    // The shown rows that meet the pane, with the top their band has there.
    struct Band {
        int index;
        int top;
    };
    std::vector<Band> VisibleBands() const;
    // The shown row under a client point; -1 when none.
    int RowAt(Point p) const;
    // The absolute time under x: the 100-ms step at or below it.
    int64_t TimeAt(int x) const;

private:
    std::unique_ptr<TreeRow> MakeObjectRow(Shap* object) const;
    std::unique_ptr<TreeRow> MakeSoundRow(Shap* sound, bool added);
    void LoadWaveformsNow();
    int maxOffset() const;
    void MarkObjectRow(const Shap* object, bool only);

    WaveformLoader m_loader;
    std::vector<WaveformRequest> m_requests;
    // Tickets of sounds added by AddObjectRow, whose length the movie takes.
    std::vector<uint64_t> m_added;
    uint64_t m_lastTicket = 0; // never reused, so a late result finds no row
    glimpser* m_document = nullptr;
    std::vector<std::unique_ptr<TreeRow>> m_rows;
    bool m_objectsExpanded = true;
    bool m_soundsExpanded = true;
    int m_width = 0;
    int m_height = 0;
    int m_sb = 16;
    int m_v = 0;
    RowScrollBars m_bars;
};

} // namespace kv
