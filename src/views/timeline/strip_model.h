// The flag strip's state and pointer handling without a window: the play
// position (which this model owns for the open project), the ruler's origin,
// the name column's width, the selected time range with its Ctrl+click
// anchor, the drag modes and the hit areas of the visible flags. The strip
// widget feeds it client coordinates and draws what it holds; what the strip
// must do to others (move the editing view, tell the object rows, repaint,
// show the menu, move the pointer while paging) goes through StripHost.
//
// Times are ms from the movie's start and multiples of 100 unless said
// otherwise. GUI thread only; the view's play thread reaches SetPosition
// through the GUI thread's queue.
#pragma once

#include "platform/geom.h"
#include "views/timeline/timeline_scale.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class glimpser;
class SAction;

class StripHost {
public:
    virtual ~StripHost() = default;
    // The active editing view's document; null when there is no active view
    // or it shows no document.
    virtual glimpser* ActiveDocument() const = 0;
    // Makes the active editing view show the time (nothing without one).
    virtual void SeekView(uint32_t t) = 0;
    // Marks the active editing view's project modified.
    virtual void SetViewModified() = 0;
    // Repaints the strip.
    virtual void StripChanged() = 0;
    // The object rows follow the strip.
    virtual void RowsPositionChanged(int32_t position) { (void)position; }
    virtual void RowsOriginChanged(int32_t origin) { (void)origin; }
    virtual void RowsNameWidthChanged(int width) { (void)width; }
    // The selected range was shown, changed or hidden.
    virtual void RowsRangeChanged() { }
    // Pops up the strip's menu at a client point.
    virtual void ShowStripMenu(Point at) { (void)at; }
    // Moves the mouse pointer to a client x of the strip (paging drags).
    virtual void MovePointerToX(int x) { (void)x; }
};

enum class StripDrag { None = 0, NameEdge = 1, Position = 2, Range = 3, Flag = 10 };
enum class StripCursor { Arrow, NameEdge, PositionHandle, Flag };

// A visible flag: its hit area and what to draw.
struct FlagMark {
    enum Kind { StopFlag, Action, Label } kind = StopFlag;
    int index = 0; // in the stop-flag list, or in the marker list
    int x = 0;
    Rect hit; // client pixels
};

// Edits a frame action's events; true when the user finished the sheet.
using ActionEditor = std::function<bool(SAction& action)>;
// Asks for a label's name (filled in when it names one); true on OK.
using LabelNamer = std::function<bool(std::string& name)>;

class StripModel {
public:
    explicit StripModel(StripHost& host);

    // The strip's client size and the width of a vertical scroll bar (the
    // ruler pages that far before its right edge).
    void SetClientSize(int width, int height);
    void SetScrollBarWidth(int width) { m_scrollBarWidth = width; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    int32_t GetPosition() const { return m_position; }
    // Rounds to the 100-ms step (0 when negative), pages the ruler when the
    // position leaves it, makes the view seek when asked, tells the rows.
    // True when the ruler paged.
    bool SetPosition(int64_t t, bool seekView);
    // The ruler's left end: rounded to the 100-ms step, 0 when negative, and
    // never past the point where the recording's end reaches the ruler's
    // right end (MaxTimelineOrigin).
    void SetOrigin(int64_t t);
    const TimelineScale& scale() const { return m_scale; }

    // The selected range, ascending; false when none is shown.
    bool GetSelectedRange(uint32_t& low, uint32_t& high) const;
    bool rangeShown() const { return m_rangeShown; }
    // Hides the selected range (after the range was cut out of the movie).
    void HideRange();
    int32_t rangeStart() const { return m_rangeStart; }
    int32_t rangeEnd() const { return m_rangeEnd; }
    bool anchorSet() const { return m_anchorSet; }
    StripDrag dragMode() const { return m_drag; }

    // The title's width, measured by whoever draws it; the title area spans
    // x from 0 to that width + 16.
    void SetTitleWidth(int width) { m_titleWidth = width; }
    int titleWidth() const { return m_titleWidth; }
    // The display mode: 1 expanded from the start. The host cannot change the
    // strip's height, so the toggle only repaints.
    bool IsExpanded() const { return m_displayMode != 2; }
    void ToggleCollapsed();

    // The flags that lie on the ruler (stop flags first, then actions and
    // labels); rebuilt by every call and kept for hit tests. Empty without a
    // document.
    const std::vector<FlagMark>& LayoutFlags();
    const std::vector<FlagMark>& flags() const { return m_flags; }

    // Pointer input in client coordinates.
    void Press(Point p);
    void Move(Point p);
    void Release(Point p, bool ctrl);
    void RightPress(Point p);
    void RightRelease(Point p);
    // The pointer shape at a point; none while a drag runs.
    std::optional<StripCursor> CursorAt(Point p) const;

    // The flag operations at the play position; each marks the view modified
    // and repaints when it changed something, and does nothing without a
    // document.
    void InsertStopFlag(int64_t time = -1); // absolute ms; -1: the position
    void InsertAction(const ActionEditor& edit);
    void ModifyAction(const ActionEditor& edit);
    void InsertLabel(const LabelNamer& ask);
    void RenameLabel(const LabelNamer& ask);
    void DeleteFlag();
    void RemoveAllFlags();
    // Whether an action or label lies at the play position.
    bool HasActionAtPosition() const;
    // Moves the position to the next / previous stop flag or action.
    void GotoNextFlag();
    void GotoPrevFlag();

private:
    int rightLimit() const { return m_width - m_scrollBarWidth; }
    // The greatest origin for the active document; no limit without one.
    int32_t MaxOrigin() const;
    // Whether SetOrigin with t would move the ruler.
    bool Moves(int64_t t) const;
    bool FollowRangeEnd(int64_t t);
    void Changed();
    // The flags changed: the view is marked modified and the strip repainted.
    void FlagsEdited();

    StripHost& m_host;
    TimelineScale m_scale;
    int m_width = 0;
    int m_height = kTimelineStripHeight;
    int m_scrollBarWidth = 16;
    int32_t m_position = 0;
    int m_displayMode = 1;
    int m_titleWidth = 0;
    StripDrag m_drag = StripDrag::None;
    Point m_pointer;
    FlagMark m_draggedFlag;
    bool m_anchorSet = false;
    int32_t m_anchorTime = 0;
    int32_t m_pressTime = 0;
    bool m_rangeShown = false;
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 0;
    std::vector<FlagMark> m_flags;
};

} // namespace kv
