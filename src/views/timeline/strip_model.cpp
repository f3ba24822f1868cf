/*
 * Turns pointer input and edit commands into a play position, a ruler origin, a selected range and
 * marker edits. Press picks one drag mode, Move acts on it, and Release clears it and settles the
 * outcome. Position and origin are rounded by TimelineStep, and origin changes go through
 * SetOrigin, which also limits them to the recording's length. What others must learn leaves
 * through the host. LayoutFlags has to run before pointer input can hit a flag, and again after a
 * marker list changes, since each mark carries a list index.
 */
#include "views/timeline/strip_model.h"

#include "core/document/glimpser.h"
#include "objects/s_action.h"
#include "views/timeline/timeline_markers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kv {

StripModel::StripModel(StripHost& host)
    : m_host(host)
{
}

void StripModel::SetClientSize(int width, int height)
{
    m_width = width;
    m_height = height;
    // A wider strip lowers the greatest origin, so the current one may now be too far right.
    // SetOrigin gets the same value back and cuts it to the limit.
    if (m_scale.origin > MaxOrigin())
        SetOrigin(m_scale.origin);
}

int32_t StripModel::MaxOrigin() const
{
    const glimpser* document = m_host.ActiveDocument();
    if (!document)
        return INT32_MAX;
    // Widened before the subtraction, so that an end before the start gives a negative length
    // instead of wrapping.
    const int64_t length = int64_t(document->end_time) - document->start_time;
    return MaxTimelineOrigin(m_scale, length, rightLimit());
}

void StripModel::Changed()
{
    m_host.StripChanged();
}

// Lays the marks out again before asking for the repaint. m_flags holds list indices, and an
// insertion or removal shifts them: once stop flag 0 is deleted, the old flag 1 has index 0, and a
// press on an outdated mark would drag the wrong flag.
void StripModel::FlagsEdited()
{
    m_host.SetViewModified();
    LayoutFlags();
    Changed();
}

// The position is stored first and the ruler paged next, so that the view and the rows are told
// when both are settled. Paging ends a position drag; Move takes it up again when the call came
// from there, while a call from elsewhere, such as playback, leaves it ended.
bool StripModel::SetPosition(int64_t t, bool seekView)
{
    m_position = TimelineStep(t);
    int32_t origin = 0;
    const bool paged = PagePosition(m_scale, m_position, rightLimit(), false, origin) && Moves(origin);
    if (paged) {
        if (m_drag == StripDrag::Position)
            m_drag = StripDrag::None;
        SetOrigin(origin);
    } else if (m_scale.origin > MaxOrigin()) {
        SetOrigin(m_scale.origin); // the recording became shorter
    }
    if (seekView)
        m_host.SeekView(uint32_t(m_position));
    m_host.RowsPositionChanged(m_position);
    Changed();
    return paged;
}

// The counterpart of SetPosition for the moving end of a range drag: the view and the rows are
// told only when the ruler pages. m_position changes in either case, and a release over the ruler
// then goes through SetPosition, which tells them.
bool StripModel::FollowRangeEnd(int64_t t)
{
    m_position = TimelineStep(t);
    int32_t origin = 0;
    if (!PagePosition(m_scale, m_position, rightLimit(), true, origin) || !Moves(origin))
        return false;
    if (m_drag == StripDrag::Range)
        m_drag = StripDrag::None;
    SetOrigin(origin);
    m_host.SeekView(uint32_t(m_position));
    m_host.RowsPositionChanged(m_position);
    Changed();
    return true;
}

bool StripModel::Moves(int64_t origin) const
{
    // Applies the rounding and limit of SetOrigin. If the ruler stands at its greatest origin, say
    // 5000, and paging asks for 8000, the minimum is 5000 and the answer is false, so no drag is
    // ended and no pointer moved for a page that cannot happen.
    return std::min(TimelineStep(origin), MaxOrigin()) != m_scale.origin;
}

void StripModel::SetOrigin(int64_t t)
{
    m_scale.origin = std::min(TimelineStep(t), MaxOrigin());
    m_host.RowsOriginChanged(m_scale.origin);
    Changed();
}

// A drag to the left leaves the start above the end: 1200 and 500 come out as low 500 and high
// 1200. Both outputs stay untouched when the result is false.
bool StripModel::GetSelectedRange(uint32_t& low, uint32_t& high) const
{
    if (!m_rangeShown)
        return false;
    low = uint32_t(std::min(m_rangeStart, m_rangeEnd));
    high = uint32_t(std::max(m_rangeStart, m_rangeEnd));
    return true;
}

void StripModel::HideRange()
{
    if (!m_rangeShown)
        return;
    // Start and end keep their values, so they mean a selection only while m_rangeShown is true.
    m_rangeShown = false;
    m_host.RowsRangeChanged();
    Changed();
}

void StripModel::ToggleCollapsed()
{
    // Without a host that can change the strip's height the strip stays
    // expanded; the toggle only repaints.
    Changed();
}

// Places the marks by the current origin, name width and strip width, so the hit areas hold until
// one of these or a marker list changes. Stop flags go in first and FlagAt returns the first hit,
// so a stop flag wins over a label at the same time.
const std::vector<FlagMark>& StripModel::LayoutFlags()
{
    m_flags.clear();
    const glimpser* document = m_host.ActiveDocument();
    if (!document)
        return m_flags;
    const int right = m_width;
    // Marks too close to the right edge are left out: at a width of 800 the greatest x is 792.
    auto onRuler = [&](int x) { return x >= m_scale.nameWidth && x <= right - 8; };
    for (size_t i = 0; i < document->stop_flags.size(); ++i) {
        // A flag before the movie's start lies far to the right.
        const int x = m_scale.XOf(uint32_t(document->stop_flags[i] - document->start_time));
        if (onRuler(x))
            m_flags.push_back({ FlagMark::StopFlag, int(i), x, { x - 3, 5, x + 3, 11 } });
    }
    if (const auto* markers = MarkerListOf(*document)) {
        for (size_t i = 0; i < markers->size(); ++i) {
            const SAction& m = *(*markers)[i];
            const int x = m_scale.XOf(uint32_t(uint32_t(m.time) - document->start_time));
            if (!onRuler(x))
                continue;
            // Actions lie in a lower band, from y 13, than stop flags and labels, from y 5, so an
            // action can still be hit below a flag of the same time.
            if (m.kind == ACTION_LABEL)
                m_flags.push_back({ FlagMark::Label, int(i), x, { x - 2, 5, x + 3, 10 } });
            else
                m_flags.push_back({ FlagMark::Action, int(i), x, { x - 3, 13, x + 3, 18 } });
        }
    }
    return m_flags;
}

namespace {

const FlagMark* FlagAt(const std::vector<FlagMark>& flags, Point p)
{
    for (const FlagMark& f : flags)
        if (f.hit.contains(p))
            return &f;
    return nullptr;
}

} // namespace

std::optional<StripCursor> StripModel::CursorAt(Point p) const
{
    if (m_drag != StripDrag::None)
        return std::nullopt;
    // The handle is the cell of the position, one step wide from its left edge h.
    const int h = m_scale.CellLeftOf(m_position);
    const int c = m_scale.nameWidth;
    if (FlagAt(m_flags, p))
        return StripCursor::Flag;
    if (p.x > 0 && p.x < m_titleWidth + 16)
        return StripCursor::Arrow;
    if (p.x > c - 4 && p.x < c + 4)
        return StripCursor::NameEdge;
    if (p.x > h && p.x < h + kTimelinePixelsPerStep)
        return StripCursor::PositionHandle;
    return StripCursor::Arrow;
}

// The first matching area decides the drag mode: name edge, position handle, flag, then a new
// range. The first two return before the range is hidden, so dragging them keeps the selection,
// while a press on a flag or elsewhere drops it.
void StripModel::Press(Point p)
{
    m_pointer = p;
    const int h = m_scale.CellLeftOf(m_position);
    const int c = m_scale.nameWidth;
    if (p.x >= c - 4 && p.x <= c + 4) {
        m_drag = StripDrag::NameEdge;
        return;
    }
    if (p.x > h && p.x < h + kTimelinePixelsPerStep) {
        m_drag = StripDrag::Position;
        return;
    }
    if (m_rangeShown) {
        m_rangeShown = false;
        m_host.RowsRangeChanged();
        Changed();
    }
    if (const FlagMark* flag = FlagAt(m_flags, p)) {
        m_drag = StripDrag::Flag;
        m_draggedFlag = *flag;
        return;
    }
    // Nothing is shown until Move runs. A press on the title or the menu button can also end up
    // here, and Release tells these apart by x.
    m_drag = StripDrag::Range;
    m_rangeStart = m_scale.PressTimeAt(p.x);
    m_rangeEnd = m_rangeStart;
    m_pressTime = m_rangeStart;
}

void StripModel::Move(Point p)
{
    switch (m_drag) {
    case StripDrag::NameEdge:
        m_scale.nameWidth = ClampNameWidth(p.x, m_width);
        m_host.RowsNameWidthChanged(m_scale.nameWidth);
        if (m_scale.origin > MaxOrigin())
            SetOrigin(m_scale.origin);
        Changed();
        return;
    case StripDrag::Position:
        if (SetPosition(m_scale.DragTimeAt(p.x), true)) {
            // Paging has cleared the drag mode, but the drag goes on. The position's column jumped
            // with the origin, so the pointer is sent after it. With a name width of 200 and a
            // strip width of 1000 the middle is 600: a pointer at 990 goes to x, one at 210 to x -
            // 12.
            m_drag = StripDrag::Position;
            const int x = m_scale.XOf(m_position);
            m_host.MovePointerToX(p.x > m_scale.nameWidth + (m_width - m_scale.nameWidth) / 2 ? x : x - 12);
        }
        return;
    case StripDrag::Flag:
        return;
    case StripDrag::Range: {
        // Shown from the first move on, even while both ends are equal; Release hides it if they
        // still are.
        if (m_host.ActiveDocument())
            m_rangeShown = true;
        const int32_t end = TimelineStep(m_scale.DragTimeAt(p.x));
        if (FollowRangeEnd(end)) {
            m_drag = StripDrag::Range;
            const int x = m_scale.XOf(m_position);
            m_host.MovePointerToX(p.x > m_scale.nameWidth + (m_width - m_scale.nameWidth) / 2 ? x : x - 12);
        }
        // Motion within one 100-ms step leaves the end as it is and needs no further repaint.
        if (end != m_rangeEnd) {
            m_rangeEnd = end;
            m_host.RowsRangeChanged();
            Changed();
        }
        break;
    }
    case StripDrag::None:
        break;
    }
    m_pointer = p;
}

// The drag mode is cleared first, so the host's callbacks run with no drag in progress. Range and
// None share the code after the switch, where a press and release on one step counts as a click.
void StripModel::Release(Point p, bool ctrl)
{
    const StripDrag drag = m_drag;
    m_drag = StripDrag::None;
    switch (drag) {
    case StripDrag::NameEdge:
        m_host.RowsNameWidthChanged(m_scale.nameWidth);
        return;
    case StripDrag::Position:
        SetPosition(m_scale.DragTimeAt(p.x), true);
        return;
    case StripDrag::Flag:
        if (glimpser* document = m_host.ActiveDocument()) {
            // A dropped flag takes the 100-ms step under the pointer, as
            // every other time on the strip does.
            const uint32_t time = document->start_time + uint32_t(m_scale.PressTimeAt(p.x));
            // Actions and labels share one list, so anything but a stop flag passes as an action.
            // The index dates from the press; MoveMarker ignores one beyond the list.
            MoveMarker(*document, m_draggedFlag.kind != FlagMark::StopFlag, m_draggedFlag.index, time);
            FlagsEdited();
        }
        return;
    case StripDrag::Range:
    case StripDrag::None:
        break;
    }
    // Times are multiples of 100, so a difference below 2 means the same step.
    if (std::abs(m_rangeStart - m_rangeEnd) < 2)
        m_rangeShown = false;
    // Ctrl+clicks work in pairs: one at 500 sets the anchor, the next at 1200 selects 500 to 1200
    // and clears it. Two on the same step select nothing and clear it too. A release without Ctrl,
    // or one that ends a dragged range, drops the anchor.
    if (!m_rangeShown && ctrl) {
        if (m_anchorSet) {
            m_rangeStart = m_anchorTime;
            m_rangeEnd = m_pressTime;
            m_anchorSet = false;
            m_rangeShown = m_rangeStart != m_rangeEnd && m_host.ActiveDocument();
        } else {
            m_anchorSet = true;
            m_anchorTime = m_pressTime;
        }
    } else {
        m_anchorSet = false;
    }
    m_host.RowsRangeChanged();
    Changed();
    if (p.x > 0 && p.x < m_titleWidth + 16) {
        ToggleCollapsed();
    } else if (p.x > m_scale.nameWidth && p.x < m_width - kTimelineMenuButtonWidth) {
        // With a range shown the position goes to the end that was moved, which is the lower one
        // after a drag to the left.
        SetPosition(m_rangeShown ? m_rangeEnd : m_scale.DragTimeAt(p.x), true);
    } else if (p.x >= m_width - kTimelineMenuButtonWidth) {
        m_rangeStart = m_rangeEnd = 0;
        m_host.ShowStripMenu({ m_width - 8, m_height });
    }
}

// The position moves at the press, ahead of the menu shown at the release, because the flag
// operations work at the position.
void StripModel::RightPress(Point p)
{
    SetPosition(m_scale.DragTimeAt(p.x - 6), true);
}

void StripModel::RightRelease(Point p)
{
    m_host.ShowStripMenu(p);
}

void StripModel::InsertStopFlag(int64_t time)
{
    glimpser* document = m_host.ActiveDocument();
    if (!document)
        return;
    // The kv:: is needed because the member of the same name hides the free function. The 64-bit
    // parameter keeps -1 apart from the absolute times a uint32_t can hold.
    kv::InsertStopFlag(*document, time < 0 ? uint32_t(m_position) + document->start_time : uint32_t(time));
    FlagsEdited();
}

void StripModel::InsertAction(const ActionEditor& edit)
{
    glimpser* document = m_host.ActiveDocument();
    if (!document || !edit)
        return;
    // Taken before the editor runs, so the action lands where the position was when the sheet
    // opened.
    const uint32_t time = uint32_t(m_position) + document->start_time;
    auto action = std::make_unique<SAction>();
    action->kind = ACTION_EVENTS;
    if (!edit(*action) || action->events.empty())
        return;
    // The sheet may have run a while; the document is asked again.
    document = m_host.ActiveDocument();
    if (!document)
        return;
    action->time = int32_t(time);
    AddActionInOrder(*document, std::move(action));
    FlagsEdited();
}

void StripModel::ModifyAction(const ActionEditor& edit)
{
    glimpser* document = m_host.ActiveDocument();
    if (!document || !edit)
        return;
    const int index = FindActionAt(*document, m_position);
    if (index < 0)
        return;
    // The sheet works on a clone, and the list entry is replaced only after it was confirmed. A
    // found index implies that the list exists.
    std::unique_ptr<SAction> clone = (*MarkerListOf(*document))[size_t(index)]->Clone();
    if (!edit(*clone))
        return;
    // The index belongs to this document, so the edit is dropped when another one has become
    // active.
    if (m_host.ActiveDocument() != document)
        return;
    ReplaceEditedAction(*document, index, std::move(clone));
    FlagsEdited();
}

void StripModel::InsertLabel(const LabelNamer& ask)
{
    glimpser* document = m_host.ActiveDocument();
    if (!document || !ask)
        return;
    const uint32_t time = uint32_t(m_position) + document->start_time;
    std::string name;
    if (!ask(name) || m_host.ActiveDocument() != document)
        return;
    auto label = std::make_unique<SAction>();
    label->kind = ACTION_LABEL;
    label->time = int32_t(time);
    label->label = name.empty() ? MakeDefaultLabelName(document) : name;
    AddActionInOrder(*document, std::move(label));
    FlagsEdited();
}

void StripModel::RenameLabel(const LabelNamer& ask)
{
    glimpser* document = m_host.ActiveDocument();
    if (!document || !ask)
        return;
    const int index = FindActionAt(*document, m_position);
    if (index < 0)
        return;
    SAction& label = *(*MarkerListOf(*document))[size_t(index)];
    if (label.kind != ACTION_LABEL)
        return;
    std::string name = label.label;
    if (!ask(name) || m_host.ActiveDocument() != document)
        return;
    // The old name still counts as taken here: if the only label is Label0 and the name comes back
    // empty, it becomes Label1. Time and kind stay the same, so the marks need no new layout.
    label.label = name.empty() ? MakeDefaultLabelName(document) : name;
    m_host.SetViewModified();
    Changed();
}

void StripModel::DeleteFlag()
{
    glimpser* document = m_host.ActiveDocument();
    if (!document || !DeleteFlagAt(*document, m_position))
        return;
    FlagsEdited();
}

void StripModel::RemoveAllFlags()
{
    glimpser* document = m_host.ActiveDocument();
    if (!document)
        return;
    kv::RemoveAllFlags(*document);
    FlagsEdited();
}

bool StripModel::HasActionAtPosition() const
{
    const glimpser* document = m_host.ActiveDocument();
    return document && FindActionAt(*document, m_position) >= 0;
}

// The result lies on a later step than the position, so repeated calls advance until no marker is
// left.
void StripModel::GotoNextFlag()
{
    if (const glimpser* document = m_host.ActiveDocument())
        if (auto p = NextMarkerPosition(*document, m_position))
            SetPosition(*p, true);
}

void StripModel::GotoPrevFlag()
{
    if (const glimpser* document = m_host.ActiveDocument())
        if (auto p = PrevMarkerPosition(*document, m_position))
            SetPosition(*p, true);
}

} // namespace kv
