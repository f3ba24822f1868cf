/*
 * Turns input, seeks and edits into changes of the core and the object editor, then shows the
 * result by composing into a back buffer and copying the exposed part to the viewport. Mouse and
 * key events refresh the editor's origin and go to the editor, which answers through Host with
 * repaints, timeline row updates and modified marks. Composition and the changes of document or
 * position made here run under m_composeLock, which is taken again in nested calls and so has to
 * stay recursive. The modified flag is kept in step with the saved point of the document's
 * history.
 */
#include "views/widgets/cam_view.h"

#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/object_history.h"
#include "objects/shap.h"
#include "views/tools/dialog_insert.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

namespace kv {

// The cursor list is indexed by CursorId, so its order has to match that enum: the third entry,
// the horizontal arrow, is SizeWE.
CCamView::CCamView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_cursors { QCursor(Qt::ArrowCursor), QCursor(Qt::CrossCursor), QCursor(Qt::SizeHorCursor),
        QCursor(Qt::SizeVerCursor), QCursor(Qt::SizeFDiagCursor), QCursor(Qt::SizeBDiagCursor),
        QCursor(Qt::SizeAllCursor), QCursor(Qt::ForbiddenCursor), QCursor(Qt::PointingHandCursor) }
{
    // Qt does not clear the viewport before painting with these two attributes, so paintEvent has
    // to fill the exposed area itself on each path.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setCursor(m_cursors[Arrow]);
    // Without tracking, moves arrive only while a button is down, and neither the hover cursor nor
    // the ruler markers would follow the pointer.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollSizes();
    m_seekQuiet.setSingleShot(true);
    m_seekQuiet.setInterval(500);
    // Each Seek restarts this one-shot timer, so the packing pause ends 500 ms after the last seek
    // of a series, not after the first.
    connect(&m_seekQuiet, &QTimer::timeout, this, [this] { m_seekPause.reset(); });
}

CCamView::~CCamView()
{
    // Playback ends while the members are still intact. The two globals are cleared only if they
    // still point at this view, so another view that has become current keeps its place.
    StopPlayback();
    if (CurrentEditingView() == this)
        SetCurrentEditingView(nullptr);
    if (CArt2D::Current() == &m_composer.renderer())
        CArt2D::SetCurrent(nullptr);
}

bool CCamView::SetDocument(glimpser* document)
{
    // A null document is turned down before anything is released, so the document attached until
    // now stays.
    if (!document)
        return false;
    std::lock_guard lock(m_composeLock);
    ReleaseDocument();
    m_active = true;
    m_modified = false;
    const bool ready = m_core.Attach(document);
    if (ObjectHistory* h = HistoryOf(document)) {
        // The state at attach time becomes the saved point, so undoing back to it later clears the
        // modified flag.
        h->MarkSaved();
        // The document is owned elsewhere and can outlive the view; the QPointer turns the
        // listener into a no-op once the view is gone.
        h->SetStepListener([view = QPointer<CCamView>(this)] {
            if (view)
                view->stepRecorded();
        });
    }
    // A document that cannot be shown stays attached with its history listener, but gets no scroll
    // sizes or start position, and the caller sees false.
    if (ready) {
        UpdateScrollSizes();
        GoToStart();
        m_core.UpdateEndTime();
    }
    viewport()->update();
    return ready;
}

void CCamView::ReleaseDocument()
{
    StopPlayback();
    std::lock_guard lock(m_composeLock);
    // The listener comes off first, while the document's history can still be reached through the
    // editor; Reset and Detach then let go of the document.
    if (ObjectHistory* h = m_editor.history())
        h->SetStepListener({});
    m_editor.Reset();
    m_core.Detach();
    UpdateScrollSizes();
    viewport()->update();
}

void CCamView::Seek(uint32_t t)
{
    if (!m_core.document())
        return;
    StopPlayback(); // the user moved the position while the project played
    // One pause object serves a whole run of seeks; only the timer below is restarted by the later
    // ones.
    if (!m_seekPause)
        m_seekPause.emplace();
    m_seekQuiet.start();
    std::lock_guard lock(m_composeLock);
    m_core.Seek(t);
    viewport()->update();
}

void CCamView::moveTo(uint32_t t)
{
    TimelineStrip* strip = CurrentTimelineStrip();
    // Setting the strip's position brings the time back to this view through Seek. A view that is
    // not current seeks by itself, so it leaves the strip, which serves the current view,
    // untouched.
    if (strip && CurrentEditingView() == this)
        strip->SetPosition(t, true);
    else
        Seek(t);
}

void CCamView::GoToStart()
{
    if (!m_core.document())
        return;
    m_core.ForgetShownEntry();
    uint32_t low = 0, high = 0;
    TimelineStrip* strip = CurrentTimelineStrip();
    // low is read only when the strip reports a selected range; otherwise the jump goes to 0.
    moveTo(strip && strip->GetSelectedRange(low, high) ? low : 0);
}

void CCamView::GoToEnd()
{
    if (!m_core.document())
        return;
    m_core.ForgetShownEntry();
    // The end target is required even when a selected range would supply the time, so without one
    // the range's end is not used either.
    const auto end = m_core.EndTarget();
    if (!end)
        return;
    uint32_t low = 0, high = 0;
    TimelineStrip* strip = CurrentTimelineStrip();
    moveTo(strip && strip->GetSelectedRange(low, high) ? high : *end);
}

void CCamView::StepForward()
{
    if (m_core.document())
        moveTo(m_core.StepForwardTarget());
}

void CCamView::StepBackward()
{
    if (m_core.document())
        moveTo(m_core.StepBackwardTarget());
}

void CCamView::SetTrackLocked(bool locked)
{
    glimpser* doc = m_core.document();
    if (!doc)
        return;
    // The core follows on each call, but the document is written and marked modified only on a
    // real change, so repeating the present state leaves the project unmodified. Any non-zero
    // stored value counts as locked.
    m_core.trackEditable = !locked;
    if ((doc->track.locked != 0) != locked) {
        doc->track.locked = locked ? 1 : 0;
        SetModified(true);
    }
}

void CCamView::SetCursorTrackVisible(bool visible)
{
    glimpser* doc = m_core.document();
    if (!doc)
        return;
    m_core.showCursor = visible;
    if ((doc->track.visible != 0) != visible) {
        doc->track.visible = visible ? 1 : 0;
        // The track follows only when the document's flag changes. A call that repeats the stored
        // state updates the pointer but leaves a track switched by SetTrackShown as it was.
        m_core.showTrack = visible;
        SetModified(true);
    }
    viewport()->update();
}

bool CCamView::SetModified(bool modified)
{
    // Moves the history's saved point along with the flag, except while Undo or Redo runs, when
    // only the flag changes. An object edit that records a step and then marks the project keeps
    // the saved point, because m_stepThisTurn is set. A lock change with no step open or recorded
    // this turn forgets it, since no undo could take that change back.
    if (ObjectHistory* h = m_editor.history(); h && !m_steppingHistory) {
        if (!modified)
            h->MarkSaved();
        else if (!h->IsOpen() && !m_stepThisTurn)
            h->ForgetSaved();
    }
    return setModifiedFlag(modified);
}

void CCamView::stepRecorded()
{
    if (m_stepThisTurn)
        return;
    m_stepThisTurn = true;
    // A zero timer fires once control is back in the event loop, so the marks that follow the step
    // in the same call chain still see the flag. The check above keeps several steps in one turn
    // from queuing several timers.
    QTimer::singleShot(0, this, [this] { m_stepThisTurn = false; });
}

void CCamView::markAfterHistoryStep()
{
    if (const ObjectHistory* h = m_editor.history())
        setModifiedFlag(!h->AtSaved());
}

bool CCamView::setModifiedFlag(bool modified)
{
    const bool previous = m_modified;
    m_modified = modified;
    if (previous != modified)
        emit modifiedChanged(modified);
    return previous;
}

void CCamView::SetActive(bool active)
{
    if (active) {
        m_active = true;
        SetCurrentEditingView(this);
        CArt2D::SetCurrent(&m_composer.renderer());
        viewport()->update();
        return;
    }
    // Playback is stopped before the final composition, and the current view is cleared only if it
    // is still this one, so activating another view first does no harm.
    StopPlayback();
    // What an inactive view shows is its last composition, without marks.
    RedrawNow();
    m_active = false;
    if (CurrentEditingView() == this)
        SetCurrentEditingView(nullptr);
}

void CCamView::RedrawNow()
{
    std::lock_guard lock(m_composeLock);
    composeAll();
    // repaint runs paintEvent before it returns, still inside this lock; paintEvent locks the same
    // mutex again on this thread.
    viewport()->repaint();
}

void CCamView::resizeBackBuffer()
{
    if (m_composer.Resize(clientSize()))
        m_core.InvalidateObjectSnapshots();
}

void CCamView::composeAll()
{
    const Size client = clientSize();
    resizeBackBuffer();
    m_composer.Compose(m_core, GetScrollPosition(), Rect::fromSize(0, 0, client.cx, client.cy), COMPOSE_ALL);
}

void CCamView::SetZoom(int percent)
{
    if (!m_core.SetZoom(percent))
        return;
    // The scaled sides decide: a movie 1920 pixels wide passes at 468 % (8985 pixels) and fails at
    // 469 % (9004).
    if (!m_core.document() || !m_core.transform({}).MovieFitsAt(percent))
        return;
    UpdateScrollSizes();
    UpdateRulerMarkers(m_lastMouse);
    viewport()->update();
}

void CCamView::UpdateScrollSizes()
{
    Size sizes { 100, 100 };
    // The sizes do not depend on the scroll position, so an empty one is passed. A 1920 x 1080
    // movie at 50 % gives 992 x 612, and in an 800 x 600 viewport the ranges end at 192 and 12. A
    // viewport larger than the work area gives range 0.
    if (m_core.document())
        sizes = m_core.transform({}).ScrollSizes();
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, sizes.cx - page.width()));
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, sizes.cy - page.height()));
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
    verticalScrollBar()->setSingleStep(20);
}

Point CCamView::GetMovieOffset() const
{
    return m_core.transform(GetScrollPosition()).MovieOffset();
}

Point CCamView::GetScrollPosition() const
{
    return { horizontalScrollBar()->value(), verticalScrollBar()->value() };
}

Point CCamView::ClientToDocument(Point client) const
{
    return m_core.transform(GetScrollPosition()).ClientToDocument(client);
}

Rect CCamView::CropToClient(const Rect& crop) const
{
    return m_core.transform(GetScrollPosition()).CropToClient(crop);
}

Rect CCamView::ClientToCrop(const Rect& client) const
{
    return m_core.transform(GetScrollPosition()).ClientToCrop(client);
}

Shap* CCamView::HitTestObject(Point client) const
{
    if (!CurrentTimelineStrip())
        return nullptr;
    return m_core.HitTestObject(client, m_core.transform(GetScrollPosition()).Origin());
}

const mouse_item* CCamView::HitTestCursorPoint(Point client)
{
    // The picked neighbours are overwritten on a miss as well. updateCursor asks the core directly
    // instead of calling this method, so hovering does not disturb the pick.
    const auto hit = m_core.HitTestCursorPoint(client, m_core.transform(GetScrollPosition()).Origin());
    m_core.pickedPrevious = hit.previous;
    m_core.pickedNext = hit.next;
    return m_core.sample(hit.index);
}

bool CCamView::EditTimeRange(glimpser* document, uint32_t from, uint32_t to, std::string* error)
{
    // For a document other than the attached one this returns false without filling error, because
    // the frame index entries belong to the view's own document.
    if (!document || document != m_core.document())
        return false;
    const ViewCore::RangeCut cut = m_core.TimeRangeCut(from, to);
    // Only a valid range has index entries to pass; otherwise the document gets null pointers and
    // cuts by the times alone.
    if (cut.valid)
        return document->cut_time_span(from, to, &cut.first, &cut.last, error);
    return document->cut_time_span(from, to, nullptr, nullptr, error);
}

void CCamView::SetCropOverlay(const Rect& crop, const QImage& pattern)
{
    m_crop = crop;
    m_cropPattern = pattern;
    viewport()->update();
}

void CCamView::SetScene(int scene)
{
    // The editor leaves while m_core.scene still holds the old scene, which the two share; setting
    // the same scene again does not disturb it.
    if (scene != m_core.scene)
        m_editor.LeaveScene();
    m_core.scene = scene;
    viewport()->update();
}

void CCamView::SetTrackShown(bool shown)
{
    m_core.showTrack = shown;
    viewport()->update();
}

Size CCamView::clientSize() const
{
    return { viewport()->width(), viewport()->height() };
}

void CCamView::paintEvent(QPaintEvent* event)
{
    std::lock_guard lock(m_composeLock);
    QPainter painter(viewport());
    const QRect q = event->rect();
    // QRect's right and bottom are the last pixel inside, while Rect ends one past it: a rectangle
    // 10 wide at 0 has right() 9 and becomes 0 to 10.
    const Rect clip { q.left(), q.top(), q.right() + 1, q.bottom() + 1 };
    if (!m_core.IsReady()) {
        painter.fillRect(q, QColor::fromRgb(kWorkAreaColour));
        return;
    }
    resizeBackBuffer();
    if (!m_composer.hasBuffer()) {
        painter.fillRect(q, QColor::fromRgb(kWorkAreaColour));
        return;
    }
    // A playing view leaves the normal composition and its marks out; paintPlaying does the
    // drawing.
    if (m_active && m_play) {
        paintPlaying(painter, q);
        return;
    }
    if (m_active) {
        const Point scroll = GetScrollPosition();
        // The composition comes first, as the pointer, selection frames, handles and crop overlay
        // are drawn on top of it in the same back buffer. An inactive view skips all of this and
        // only copies the buffer it already has.
        m_composer.Compose(m_core, scroll, clip, COMPOSE_ALL);
        if (m_core.scene == kSceneMovie)
            m_composer.DrawCursorAtSample(m_core, scroll);
        if (!m_editor.selection().empty())
            m_composer.DrawFocusRect(m_editor.selectionBounds());
        if (const auto frame = m_editor.dragFrame())
            m_composer.DrawFocusRect(*frame);
        Shap* focus = m_editor.focus();
        if (focus && focus->visible)
            m_composer.DrawHandles(m_core, scroll, *focus);
        if (m_core.scene == kSceneCrop)
            m_composer.DrawCropOverlay(m_core, scroll, m_crop, m_cropPattern, m_nCropEdge, m_ptGuide);
    }
    // Only the exposed rectangle is copied. The crop guide and the drag line below go straight
    // onto the viewport, so they never enter the back buffer.
    painter.drawImage(q, m_composer.back(), q);
    paintCropGuide(painter);
    const std::vector<Point> line = m_editor.sampleDragLine();
    if (line.size() >= 2) {
        painter.setPen(QPen(Qt::black, 1));
        for (size_t i = 1; i < line.size(); ++i)
            painter.drawLine(line[i - 1].x, line[i - 1].y, line[i].x, line[i].y);
    }
}

void CCamView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    std::lock_guard lock(m_composeLock);
    UpdateScrollSizes();
    const Size before = m_composer.clientSize();
    resizeBackBuffer();
    // An inactive view's paintEvent does not compose, so a buffer of a new size has to be filled
    // here or the view would have nothing to show. An active view composes at its next paint.
    if (!(before == m_composer.clientSize()) && !m_active)
        composeAll();
}

void CCamView::wheelEvent(QWheelEvent* event)
{
    if (!m_active) {
        event->ignore();
        return;
    }
    const int d = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch has a delta of 120, which moves the view 120 pixels sideways with
        // Ctrl held; the scroll bar clamps the value to its range.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d);
        event->accept();
        return;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() - d);
    QAbstractScrollArea::wheelEvent(event);
}

void CCamView::scrollContentsBy(int, int)
{
    // paintEvent does not call Compose for a playing view, so its picture at the new scroll
    // position is made here. The deltas are unused because the whole viewport is repainted.
    if (m_play)
        composePlaying();
    UpdateRulerMarkers(m_lastMouse);
    viewport()->update();
}

} // namespace kv

// ---- Mouse tools and object editing ----

namespace kv {

namespace {

// One menu serves all views. The static inside the function is made on first use, so the setter
// works at any point of start-up, and an empty function means that none is installed. The
// Properties command below is held the same way.
ViewContextMenu& InstalledContextMenu()
{
    static ViewContextMenu menu;
    return menu;
}

std::function<void()>& InstalledPropertiesCommand()
{
    static std::function<void()> command;
    return command;
}

} // namespace

void SetViewContextMenu(ViewContextMenu menu)
{
    InstalledContextMenu() = std::move(menu);
}

void SetViewPropertiesCommand(std::function<void()> command)
{
    InstalledPropertiesCommand() = std::move(command);
}

void CCamView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint p = viewport()->mapFromGlobal(event->globalPos());
    // The point is stored before the menu opens, so a command run from it can read the clicked
    // place through lastMousePoint.
    m_lastMouse = { p.x(), p.y() };
    if (m_core.document() && InstalledContextMenu())
        InstalledContextMenu()(*this, event->globalPos());
    event->accept();
}

void CCamView::Host::InvalidateRect(const Rect& client)
{
    m_view.viewport()->update(QRect(client.left, client.top, client.width(), client.height()));
}

void CCamView::Host::InvalidateAll()
{
    m_view.viewport()->update();
}

CObjectTree* CCamView::Host::rows() const
{
    CTimeLineView* timeline = TimelineHost();
    CObjectTree* rows = timeline ? timeline->rows() : nullptr;
    // The row callbacks below do nothing when this gives null, which keeps edits in one view from
    // changing rows that show another document.
    return rows && m_view.GetDocument() && rows->model().document() == m_view.GetDocument() ? rows : nullptr;
}

void CCamView::Host::FocusChanged(Shap* focus)
{
    if (CObjectTree* r = rows())
        r->FocusObjectRow(focus);
}

void CCamView::Host::ObjectAdded(Shap* object)
{
    if (CObjectTree* r = rows())
        r->AddObjectRow(object);
}

void CCamView::Host::ObjectRemoved(Shap* object)
{
    if (CObjectTree* r = rows())
        r->RemoveObjectRow(object);
}

void CCamView::Host::ObjectsReordered()
{
    if (CObjectTree* r = rows())
        r->ReorderRows();
}

void CCamView::Host::SelectionAdded(Shap* object)
{
    if (CObjectTree* r = rows())
        r->SelectObjectRow(object);
}

void CCamView::Host::SelectionCleared()
{
    if (CObjectTree* r = rows())
        r->ClearRowSelection();
}

void CCamView::Host::PlacementChanged()
{
    // The pointer need not move for its shape to say so.
    const QPoint p = m_view.viewport()->mapFromGlobal(QCursor::pos());
    m_view.updateCursor({ p.x(), p.y() });
    emit m_view.placementPromptChanged(m_view.placementPrompt());
}

Shap* CCamView::GetFocusObject() const
{
    return m_editor.focus();
}

bool CCamView::HasMultiSelection() const
{
    return !m_editor.selection().empty();
}

std::string CCamView::Undo()
{
    ObjectEditor::StepDone done;
    {
        // While the editor puts objects back, its modified marks must not move the saved point.
        // The guard ends with this block, and the flag is then settled from the history; an empty
        // name means no step was taken and leaves the flag alone.
        const QScopedValueRollback stepping(m_steppingHistory, true);
        done = m_editor.Undo();
    }
    historyStepped(done.timelineChanged);
    if (!done.name.empty())
        markAfterHistoryStep();
    return done.name;
}

std::string CCamView::Redo()
{
    ObjectEditor::StepDone done;
    {
        const QScopedValueRollback stepping(m_steppingHistory, true);
        done = m_editor.Redo();
    }
    historyStepped(done.timelineChanged);
    if (!done.name.empty())
        markAfterHistoryStep();
    return done.name;
}

void CCamView::historyStepped(bool timelineChanged)
{
    glimpser* document = m_core.document();
    if (!document)
        return;
    // The movie length is recomputed for each step, since object times may have changed. The frame
    // index is rebuilt only for timeline steps, under the lock because composition reads it; other
    // steps need just a new end time.
    document->update_duration();
    if (timelineChanged) {
        // The pointer samples' click sounds and the view's frame index follow
        // the times the step gave back.
        document->rebuild_click_sounds();
        std::lock_guard lock(m_composeLock);
        m_core.TimelineEdited();
    } else {
        m_core.UpdateEndTime();
    }
    if (CTimeLineView* timeline = TimelineHost()) {
        // The ruler draws the stop flags and markers a step may have put
        // back, the rows the frames; each paints over the host on its own.
        timeline->strip()->update();
        timeline->rows()->update();
        timeline->update();
    }
    viewport()->update();
}

void CCamView::DeleteSelection()
{
    m_editor.DeleteSelection(true);
}

void CCamView::ClearMultiSelection()
{
    m_editor.ClearMultiSelection();
}

void CCamView::TimelineEdited(bool framesMoved)
{
    if (!m_core.document())
        return;
    std::lock_guard lock(m_composeLock);
    if (framesMoved)
        m_core.TimelineEdited();
    SetModified(true);
    viewport()->update();
}

void CCamView::SelectTool()
{
    m_editor.SelectTool();
    viewport()->update();
}

void CCamView::beginInsert(int tool)
{
    m_editor.SelectTool();
    m_editor.SetTool(tool);
}

bool CCamView::editable() const
{
    return m_core.IsReady() && m_core.scene != kSceneCrop;
}

void CCamView::syncEditorOrigin()
{
    // The editor works with its own copy of the origin, which goes stale when the view scrolls or
    // zooms. The input handlers therefore call this before passing it a point.
    m_editor.SetOrigin(m_core.transform(GetScrollPosition()).Origin());
}

bool CCamView::InsertImageFile(const std::string& path, QPoint at, ObjectDialogs& dialogs)
{
    if (!editable() || IsPlaying())
        return false;
    syncEditorOrigin();
    // The kv:: prefix is needed because this member hides the free function of the same name. The
    // repaint follows even when the file was not taken.
    const bool taken = kv::InsertImageFile(m_editor, path, { at.x(), at.y() }, dialogs);
    viewport()->update();
    return taken;
}

// Picks the pointer shape by priority: a recorded pointer sample wins over a waiting placement,
// that over another active tool, and only then do the focused object's handles count. It reads the
// origin stored in the editor, so that has to be up to date.
void CCamView::updateCursor(Point p)
{
    CursorId id = Arrow;
    Shap* focus = m_editor.focus();
    if (!m_core.document()) {
        id = Arrow;
    } else if (m_core.HitTestCursorPoint(p, m_editor.origin()).index >= 0) {
        id = TrackPoint;
    } else if (m_editor.placementPrompt()) {
        // An object waits to be placed, in the movie or the loading screen.
        id = Cross;
    } else if (m_editor.tool() > kToolRubberBand) {
        id = Arrow;
    } else if (focus && focus->visible) {
        const Point o = m_editor.origin();
        // An object that is still streaming, unless it is a sound, offers no handles: inside its
        // bounds the forbidden sign shows, elsewhere the arrow.
        if (focus->type != SHAP_SOUND && focus->streaming) {
            id = m_editor.BoundsOf(*focus).contains(p) ? Locked : Arrow;
        } else {
            // A probe: the handle the next press would take stays as it was.
            const int32_t handle = focus->handleIndex, code = focus->dragCode;
            focus->HitHandle(p.x, p.y, o.x, o.y, m_core.zoom());
            // HitHandle leaves its answer in the object: 0 to 3 are corners, paired by diagonal, 4
            // to 7 are edges, and 9 moves the whole object. Other values keep the arrow.
            switch (focus->handleIndex) {
            case 0:
            case 3:
                id = SizeNWSE;
                break;
            case 1:
            case 2:
                id = SizeNESW;
                break;
            case 4:
            case 5:
                id = SizeNS;
                break;
            case 6:
            case 7:
                id = SizeWE;
                break;
            case 9:
                id = SizeAll;
                break;
            default:
                break;
            }
            focus->handleIndex = handle;
            focus->dragCode = code;
        }
    }
    viewport()->setCursor(m_cursors[id]);
}

void CCamView::mousePressEvent(QMouseEvent* event)
{
    // Crop mode is asked before editable(), which is false in the crop scene and would hand the
    // press to the base class.
    if (event->button() == Qt::LeftButton
        && cropMousePress({ event->position().toPoint().x(), event->position().toPoint().y() }))
        return;
    if (event->button() != Qt::LeftButton || !editable()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    syncEditorOrigin();
    const QPoint p = event->position().toPoint();
    m_editor.Press({ p.x(), p.y() }, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

void CCamView::mouseMoveEvent(QMouseEvent* event)
{
    // The rulers come first, so their markers follow the pointer in crop mode and in a view that
    // cannot be edited too.
    UpdateRulerMarkers({ event->position().toPoint().x(), event->position().toPoint().y() });
    if (cropMouseMove({ event->position().toPoint().x(), event->position().toPoint().y() },
            event->buttons() & Qt::LeftButton))
        return;
    if (!editable()) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    syncEditorOrigin();
    const QPoint q = event->position().toPoint();
    const Point p { q.x(), q.y() };
    // With the left button down the move belongs to the drag, and the cursor keeps its shape until
    // the release sets it again.
    if (event->buttons() & Qt::LeftButton)
        m_editor.Drag(p);
    else
        updateCursor(p);
    event->accept();
}

void CCamView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton
        && cropMouseRelease({ event->position().toPoint().x(), event->position().toPoint().y() }))
        return;
    if (event->button() != Qt::LeftButton || !editable()) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    syncEditorOrigin();
    const QPoint q = event->position().toPoint();
    m_lastMouse = { q.x(), q.y() };
    m_editor.Release(m_lastMouse, event->modifiers() & Qt::ControlModifier);
    // The release may have changed the focus or the tool, so the shape is worked out again without
    // waiting for a move.
    updateCursor(m_lastMouse);
    event->accept();
}

void CCamView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint q = event->position().toPoint();
    m_lastMouse = { q.x(), q.y() };
    if (event->button() == Qt::LeftButton && editable() && InstalledPropertiesCommand()) {
        // The command takes no arguments, so the clicked point is stored in m_lastMouse before it
        // runs.
        InstalledPropertiesCommand()();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CCamView::keyPressEvent(QKeyEvent* event)
{
    // Only plain keys reach the editor: Up nudges by one, while Shift+Up goes to the scroll area's
    // own handling, as do all keys in crop mode.
    if (!editable() || event->modifiers() != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    syncEditorOrigin();
    switch (event->key()) {
    case Qt::Key_Up:
        m_editor.Nudge(0, -1);
        break;
    case Qt::Key_Down:
        m_editor.Nudge(0, 1);
        break;
    case Qt::Key_Left:
        m_editor.Nudge(-1, 0);
        break;
    case Qt::Key_Right:
        m_editor.Nudge(1, 0);
        break;
    case Qt::Key_Escape:
        ClearMultiSelection();
        SelectTool();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kv
