/*
 * Connects the row model to the screen, the mouse and the keys. Most input either changes the
 * model, after which the scroll bars are matched to it and the widget repainted, or goes to the
 * strip and the editing view. Horizontal scrolling always goes through the strip's model, while
 * the vertical offset is kept in the row model. A left press may start a gesture, moves feed it
 * and the release ends it before the row is selected. The gesture, the pressed row index and the
 * tip all refer to rows or objects, so they are dropped before rows are removed.
 */
#include "views/widgets/timeline/object_tree.h"

#include "core/document/glimpser.h"
#include "objects/shap.h"
#include "platform/app_services.h"
#include "views/row_editing/row_context.h"
#include "views/row_editing/timeline_moves.h"
#include "views/timeline/object_tip_layout.h"
#include "views/timeline/row_painter.h"
#include "views/timeline/timeline_view_port.h"
#include "views/timeline/waveform_load_notes.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/obj_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QThreadPool>
#include <QWheelEvent>

namespace kv {

namespace {

// A static inside a function is made at its first use, so the menu can be installed at any point
// of the start. It stays empty until then, and contextMenuEvent tests for that.
RowContextMenu& InstalledRowMenu()
{
    static RowContextMenu menu;
    return menu;
}

// The row icons, 18 × 18 each: pointer, note balloon, push button, line,
// rectangle, ellipse, letter A, loudspeaker, picture, field box, letter G.
QImage MakeRowIcons()
{
    // One image of 198 × 18 holds all the icons side by side; icon i starts at x = i * 18. A new
    // QImage has undefined pixels, hence the fill.
    QImage icons(18 * 11, 18, QImage::Format_ARGB32_Premultiplied);
    icons.fill(Qt::transparent);
    QPainter p(&icons);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(QColor(0x30, 0x30, 0x30), 1.2);
    p.setPen(pen);
    // Turns a position inside icon i into one in the whole image: at(2, 1, 5) is (37, 5).
    auto at = [](int i, int x, int y) { return QPointF(i * 18 + x, y); };
    // 0 pointer
    const QPointF arrow[] = { at(0, 5, 2), at(0, 5, 15), at(0, 8, 12), at(0, 11, 16), at(0, 13, 15),
        at(0, 10, 11), at(0, 14, 11) };
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    // 1 balloon
    p.setBrush(QColor(0xFF, 0xFF, 0xC0));
    p.drawRoundedRect(QRectF(at(1, 2, 2), QSizeF(14, 10)), 3, 3);
    const QPointF tail[] = { at(1, 5, 12), at(1, 4, 16), at(1, 9, 12) };
    p.drawPolygon(tail, 3);
    // 2 push button
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRoundedRect(QRectF(at(2, 1, 5), QSizeF(16, 9)), 2, 2);
    QFont f = p.font();
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(at(2, 1, 5), QSizeF(16, 9)), Qt::AlignCenter, QStringLiteral("OK"));
    // 3 line, 4 rectangle, 5 ellipse
    p.drawLine(at(3, 2, 15), at(3, 16, 3));
    p.setBrush(QColor(0xA0, 0xC8, 0xF0));
    p.drawRect(QRectF(at(4, 2, 4), QSizeF(14, 10)));
    p.drawEllipse(QRectF(at(5, 2, 4), QSizeF(14, 10)));
    // 6 letter A, 10 letter G
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRectF(at(6, 0, 0), QSizeF(18, 18)), Qt::AlignCenter, QStringLiteral("A"));
    p.drawText(QRectF(at(10, 0, 0), QSizeF(18, 18)), Qt::AlignCenter, QStringLiteral("G"));
    // 7 loudspeaker
    p.setBrush(QColor(0x50, 0x50, 0x50));
    const QPointF speaker[]
        = { at(7, 2, 7), at(7, 5, 7), at(7, 9, 3), at(7, 9, 15), at(7, 5, 11), at(7, 2, 11) };
    p.drawPolygon(speaker, 6);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from -60°
    // over 120° to +60°, a wave open to the left.
    p.drawArc(QRectF(at(7, 8, 5), QSizeF(6, 8)), -60 * 16, 120 * 16);
    // 8 picture: sky, sun and a hill
    p.setBrush(QColor(0xB0, 0xD8, 0xFF));
    p.drawRect(QRectF(at(8, 1, 3), QSizeF(16, 12)));
    p.setBrush(QColor(0x40, 0xA0, 0x40));
    const QPointF hill[] = { at(8, 1, 15), at(8, 7, 8), at(8, 12, 13), at(8, 17, 15) };
    p.drawPolygon(hill, 4);
    // 9 field box
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(9, 1, 5), QSizeF(16, 8)));
    p.drawLine(at(9, 4, 7), at(9, 4, 11));
    return icons;
}

} // namespace

void SetRowContextMenu(RowContextMenu menu)
{
    InstalledRowMenu() = std::move(menu);
}

CObjectTree::CObjectTree(QWidget* parent)
    : QWidget(parent)
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
    , m_vbar(new QScrollBar(Qt::Vertical, this))
    , m_icons(MakeRowIcons())
{
    setObjectName(QStringLiteral("objectTree"));
    // Qt does not clear the background, so paintEvent must cover everything that the scroll bars
    // leave free.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button are needed for the cursor shapes and the object tips.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_hbar->hide();
    m_vbar->hide();
    // actionTriggered comes only from the user's actions on the bar, not from setValue, whereas
    // valueChanged comes from both. That is why OnVertical has to check m_updatingBars.
    connect(m_hbar, &QScrollBar::actionTriggered, this, &CObjectTree::OnHorizontal);
    connect(m_vbar, &QScrollBar::valueChanged, this, &CObjectTree::OnVertical);
}

bool CObjectTree::SetDocument(glimpser* document)
{
    m_gesture.reset(); // it points into the rows' old document
    m_contextItem = nullptr;
    // A refused document leaves the rows as they are, but a drag in progress and the context item
    // are already gone by then.
    if (!m_model.SetDocument(document))
        return false;
    StartWaveformLoads();
    UpdateScrollBars();
    if (m_strip)
        m_strip->update();
    update();
    return true;
}

void CObjectTree::StartWaveformLoads()
{
    std::vector<WaveformRequest> requests = m_model.TakeWaveformRequests();
    // The sounds of one set (a project's opening) that cannot be shown are
    // told in one box once all of them are in.
    auto notes = std::make_shared<WaveformLoadNotes>(requests.size());
    // Each job holds a share of the notes, so they live until the last result has been handled.
    for (WaveformRequest& request : requests) {
        // The job runs on a worker and must not touch the tree. It only carries the QPointer
        // along, which is tested later in the GUI thread, where the tree is deleted.
        QThreadPool::globalInstance()->start([tree = QPointer<CObjectTree>(this), request, notes] {
            LoadedWaveform loaded = LoadSoundWaveform(request.file);
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return; // the program is ending
            // The call is queued on the application object and not on the tree, because the tree
            // may be gone when the file has been read. The application lives in the GUI thread, so
            // the inner function runs there.
            QMetaObject::invokeMethod(
                app,
                [tree, request, loaded, notes] {
                    if (tree)
                        tree->OnWaveformLoaded(request.ticket, request.file, loaded, *notes);
                },
                Qt::QueuedConnection);
        });
    }
}

void CObjectTree::OnWaveformLoaded(
    uint64_t ticket, const std::filesystem::path& file, LoadedWaveform loaded, WaveformLoadNotes& notes)
{
    // Both values are copied out before loaded is moved into the model; after the move its
    // contents cannot be relied on.
    const bool refused = loaded.refused;
    const std::string unreadable = loaded.unreadable;
    // A row that went meanwhile (its project closed, its sound deleted)
    // takes nothing and tells nothing.
    const bool shown = m_model.SetWaveform(ticket, std::move(loaded));
    if (shown) {
        UpdateScrollBars();
        if (m_strip)
            m_strip->update();
        update();
    }
    // Arrived is told of results that were not shown as well, since the notes were set up with the
    // number of all requests. An empty text means there is nothing to tell now.
    if (const std::string text = notes.Arrived(file, refused, unreadable, shown); !text.empty())
        appServices().PostMainMessageBox(text, MB_OK);
}

void CObjectTree::RemoveAllRows()
{
    // The tip and the gesture hold plain pointers to objects or the document, so they go before
    // the rows do.
    HideObjectTip();
    m_pressedRow = -1;
    m_gesture.reset();
    m_contextItem = nullptr;
    m_model.RemoveAllRows();
    UpdateScrollBars();
    if (m_strip)
        m_strip->update();
    update();
}

void CObjectTree::AddObjectRow(Shap* object)
{
    m_model.AddObjectRow(object);
    // The new row may have brought a request for a waveform with it.
    StartWaveformLoads();
    UpdateScrollBars();
    update();
}

void CObjectTree::RemoveObjectRow(Shap* object)
{
    HideObjectTip();
    // Row indexes shift when a row goes. If row 1 goes while row 3 is pressed, index 3 means
    // another row at the release; -1 keeps that release from selecting it.
    m_pressedRow = -1;
    // A drag in progress may hold the object that goes.
    m_gesture.reset();
    m_model.RemoveObjectRow(object);
    UpdateScrollBars();
    update();
}

void CObjectTree::ReorderRows()
{
    m_model.ReorderRows();
    update();
}

void CObjectTree::FocusObjectRow(Shap* object)
{
    m_model.FocusObjectRow(object);
    // Choosing a row may move the model's vertical offset; this copies it to the bar.
    UpdateScrollBars();
    update();
}

void CObjectTree::SelectObjectRow(Shap* object)
{
    m_model.SelectObjectRow(object);
    UpdateScrollBars();
    update();
}

void CObjectTree::ClearRowSelection()
{
    m_model.ClearRowSelection();
    update();
}

void CObjectTree::SetNameWidth(int pixels)
{
    m_model.scale.nameWidth = pixels;
    // The horizontal bar starts where the name column ends, so it has to be laid out again.
    LayoutBars();
    update();
}

void CObjectTree::SetOrigin(int32_t origin)
{
    m_model.scale.origin = std::max(0, origin);
    m_updatingBars = true;
    // The bar counts steps of 100 ms while the model keeps the exact value: origin 2350 puts the
    // bar at 23 and the rows are still drawn from 2350.
    m_hbar->setValue(m_model.scale.origin / 100);
    m_updatingBars = false;
    update();
}

void CObjectTree::SetPosition(int32_t position)
{
    m_model.position = std::max(0, position);
    update();
}

void CObjectTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutBars();
}

void CObjectTree::LayoutBars()
{
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = width(), h = height();
    // The bars leave the bottom right corner free. With a widget of 800 × 300, bars of 16 and
    // names of 200, the vertical bar is at x = 784 with height 284, and the horizontal one at
    // (200, 284) with width 584. The lower limit of 0 covers a widget smaller than that.
    m_vbar->setGeometry(w - sb, 0, sb, std::max(0, h - sb));
    m_hbar->setGeometry(m_model.scale.nameWidth, h - sb, std::max(0, w - m_model.scale.nameWidth - sb), sb);
    // The model needs the new size before UpdateScrollBars asks it for ranges and pages.
    m_model.SetViewport(w, h, sb);
    UpdateScrollBars();
}

// Copies the model's scroll state to the two widgets, never the other way. Call it after anything
// that changes the rows, the vertical offset or the size.
void CObjectTree::UpdateScrollBars()
{
    const RowScrollBars& bars = m_model.UpdateScrollBars();
    // setRange and setValue can both emit valueChanged. Without the flag OnVertical would write a
    // value clamped halfway through these steps back into the model.
    m_updatingBars = true;
    m_hbar->setVisible(bars.horizontalShown);
    if (bars.horizontalShown) {
        m_hbar->setPageStep(std::max(1, bars.horizontalPage));
        // The range comes before the value, because setValue clamps to the range in force; the
        // vertical bar below keeps the same order.
        m_hbar->setRange(0, bars.horizontalMaximum);
        m_hbar->setValue(m_model.scale.origin / 100);
    }
    m_vbar->setVisible(bars.verticalShown);
    if (bars.verticalShown) {
        m_vbar->setPageStep(bars.verticalPage);
        m_vbar->setSingleStep(kTimelineRowHeight);
        // A Qt scroll bar's maximum is the last top position, not the content's height: content of
        // 500 with a page of 300 gives 0 to 200.
        m_vbar->setRange(0, std::max(0, bars.verticalMaximum - bars.verticalPage));
        m_vbar->setValue(m_model.verticalOffset());
    }
    m_updatingBars = false;
}

// Turns the user's action into a new origin in milliseconds: 100 for a step, 1000 for a page. The
// bar's own value is not the source, as it has lost the part below 100 ms: a step from 2350 leads
// to 2450.
void CObjectTree::OnHorizontal(int action)
{
    if (!m_strip)
        return;
    const int32_t o = m_model.scale.origin;
    // 64 bits, so that adding a page near the 32-bit limit does not overflow.
    int64_t t = o;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    // Going to an end of the bar is treated as a single step.
    case QAbstractSlider::SliderToMinimum:
        t = o - 100;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderToMaximum:
        t = o + 100;
        break;
    case QAbstractSlider::SliderPageStepSub:
        t = o - 1000;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        t = o + 1000;
        break;
    case QAbstractSlider::SliderMove:
        // Qt sends actionTriggered when the slider position has changed but the value has not, so
        // value() would still be the old place.
        t = int64_t(m_hbar->sliderPosition()) * 100;
        break;
    default:
        return;
    }
    m_strip->model().SetOrigin(t);
}

void CObjectTree::OnVertical(int value)
{
    // Only the user's scrolling may reach the model; values set by UpdateScrollBars or SetOrigin
    // come from it.
    if (m_updatingBars || !m_strip)
        return;
    m_model.SetVerticalOffset(value);
    update();
}

void CObjectTree::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // With Ctrl the wheel moves the time by 500 ms, forward when turned up and back when
        // turned down. The strip is asked for it, as with the horizontal bar.
        if (m_strip)
            m_strip->model().SetOrigin(int64_t(m_model.scale.origin) + (delta < 0 ? -500 : 500));
    } else if (m_model.scrollBars().verticalShown) {
        m_model.ScrollLines(delta < 0 ? 1 : -1);
        UpdateScrollBars();
        update();
    }
    // Accepted even if nothing scrolled, so that the wheel does not go on to scroll a parent
    // widget.
    event->accept();
}

void CObjectTree::keyPressEvent(QKeyEvent* event)
{
    bool moved = false;
    if (event->key() == Qt::Key_PageUp)
        moved = m_model.PageUp();
    else if (event->key() == Qt::Key_PageDown)
        moved = m_model.PageDown();
    else
        return QWidget::keyPressEvent(event);
    // At the end of the rows nothing has moved and no repaint is needed.
    if (moved) {
        UpdateScrollBars();
        update();
    }
}

void CObjectTree::paintEvent(QPaintEvent*)
{
    const QPalette& pal = palette();
    const int sb = m_model.scrollBarWidth();
    const int w = width(), h = height();
    const int x0 = m_model.scale.nameWidth;
    QPainter p(this);
    // The band under the rows: beside the horizontal bar and in the corner.
    if (m_model.scrollBars().horizontalShown) {
        p.fillRect(0, h - sb, x0, sb, pal.color(QPalette::Button));
        p.fillRect(w - sb, h - sb, sb, sb, pal.color(QPalette::Button));
    } else {
        p.fillRect(0, h - sb, w, sb, pal.color(QPalette::Button));
    }
    // Column marks for the eye and lock boxes.
    p.setPen(pal.color(QPalette::ButtonText));
    // The marks are placed back from the end of the name column: with names of 200 the eye starts
    // at x = 160 and the lock at 181.
    p.drawEllipse(QRect(x0 - 40, h - sb + 4, 10, 6));
    p.drawEllipse(QRect(x0 - 37, h - sb + 5, 4, 4));
    p.drawRect(QRect(x0 - 19, h - sb + 7, 9, 6));
    // A half circle, 180° in sixteenths of a degree, forms the lock's shackle.
    p.drawArc(QRect(x0 - 18, h - sb + 2, 7, 9), 0, 180 * 16);

    const int bw = m_model.scrollBars().verticalShown ? w - sb : w;
    const int bh = h - sb;
    // A QImage without width or height is null and cannot be painted on.
    if (bw <= 0 || bh <= 0)
        return;
    QImage buffer(bw, bh, QImage::Format_RGB32);
    buffer.fill(pal.color(QPalette::Base));
    {
        // The inner block ends this painter before the buffer is drawn to the widget; an image
        // should not be read while a painter is still active on it.
        QPainter b(&buffer);
        b.setFont(font());
        RowPaintOptions options;
        options.colours.window = pal.color(QPalette::Base);
        options.colours.face = pal.color(QPalette::Button);
        options.colours.highlight = pal.color(QPalette::Highlight);
        options.colours.darkShadow = pal.color(QPalette::Shadow);
        options.colours.shadow = pal.color(QPalette::Dark);
        options.icons = &m_icons;
        uint32_t low = 0, high = 0;
        // low and high are used only when the strip reports a selected range; otherwise the
        // options keep their default.
        if (m_strip && m_strip->model().GetSelectedRange(low, high)) {
            options.rangeShown = true;
            options.rangeLow = int32_t(low);
            options.rangeHigh = int32_t(high);
        }
        PaintRows(b, m_model, options);
        // Drawn after the rows so that the line lies over them.
        PaintRowsPositionLine(b, m_model);
    }
    p.drawImage(0, 0, buffer);
}

// Selects a row in the model and the view together. A plain click replaces the selection, and rows
// without an object give the view a null focus. A Ctrl+click adds the row's object and leaves the
// selection alone on other rows. The index must be valid, as it is not checked here.
void CObjectTree::ClickRow(int index, bool ctrl)
{
    const TreeRow& row = *m_model.rows()[size_t(index)];
    const bool objectRow = row.kind == ROW_OBJECT || row.kind == ROW_SOUND;
    if (!ctrl) {
        if (m_view)
            m_view->ClearMultiSelection();
        m_model.SelectRow(index);
        if (m_view)
            m_view->SetFocusObject(objectRow ? row.object : nullptr);
    } else if (objectRow) {
        if (m_view)
            m_view->AddToSelection(row.object);
        m_model.SelectObjectRow(row.object);
    }
    update();
}

bool CObjectTree::PressRowElement(int index, Point p, bool ctrl)
{
    glimpser* document = m_model.document();
    // RowAt's result is passed in unchecked, so an index below 0, a press beside the rows, ends
    // here.
    if (!document || index < 0)
        return false;
    const TreeRow& row = *m_model.rows()[size_t(index)];
    // The time under the pointer is where a drag begins; later moves hand the gesture times from
    // the same TimeAt.
    const int64_t t = m_model.TimeAt(p.x);
    // The lock and eye boxes.
    if (row.lockBox.contains(p)) {
        // The pointer track is switched through the view, which is given the opposite of the
        // present state. Objects are switched in the document directly, and the view is then told
        // of the change.
        if (row.kind == ROW_MOUSE && m_view) {
            m_view->SetTrackLocked(document->track.locked == 0);
        } else if (row.kind == ROW_OBJECT && row.object) {
            SwitchObjectLock(*document, *row.object);
            if (m_view)
                m_view->SetModified(true);
        }
        update();
        // The box takes the press even where the row has nothing to lock, so it cannot start a
        // drag.
        return true;
    }
    if (row.eyeBox.contains(p)) {
        if (row.kind == ROW_MOUSE && m_view) {
            m_view->SetCursorTrackVisible(document->track.visible == 0);
        } else if (row.object) {
            SwitchObjectVisible(*document, *row.object);
            if (m_view)
                m_view->TimelineEdited(false);
        }
        update();
        return true;
    }
    // The group glyph collapses or expands the object (or sound) rows.
    if (InGroupBand(row, p)) {
        // The glyph's band takes the press on a row without a group too, but nothing changes.
        if (!row.grouped())
            return true;
        m_model.SetGroupExpanded(row.kind, !m_model.GroupExpanded(row.kind));
        UpdateScrollBars();
        update();
        return true;
    }
    // Tested before the hits, so the sound bar wins where they overlap. Its two edge pixels do not
    // count: for a bar from 100 to 200, x from 101 to 199 starts the drag.
    if (row.kind == ROW_SOUND && row.object && row.rowRect.contains(p) && p.x > row.soundBarStartX
        && p.x < row.soundBarEndX) {
        m_gesture = BeginSoundBarGesture(*document, *row.object, t);
        // No gesture means that the press was not taken.
        return m_gesture != nullptr;
    }
    // The first hit that contains the point decides; later ones under it are not tried.
    for (const RowHit& hit : row.hits) {
        if (!hit.rect.contains(p))
            continue;
        if (row.kind == ROW_GRAPHICS && ctrl) {
            // Ctrl+click on a frame marker switches the frame off or on.
            for (auto& frame : document->frames) {
                // The hit holds only an address, so it is compared with the document's own frames
                // to find the frame to switch. Without a match nothing is done.
                if (frame.get() != hit.item)
                    continue;
                SwitchFrame(*document, *frame);
                if (m_view)
                    m_view->TimelineEdited(true);
                update();
                return true;
            }
            return false;
        }
        m_gesture = BeginRowGesture(*document, row, hit, t, ctrl);
        return m_gesture != nullptr;
    }
    return false;
}

void CObjectTree::EndGesture()
{
    // Every left release comes here, also those after a press that started no drag.
    if (!m_gesture)
        return;
    glimpser* document = m_model.document();
    if (document) {
        // The click sounds are rebuilt before the duration is worked out, so that the duration is
        // taken from the finished document.
        if (m_gesture->RebuildsClickSounds())
            document->rebuild_click_sounds();
        document->update_duration();
    }
    // The gesture is still asked here whether it moves the timeline, so it is dropped only
    // afterwards.
    if (m_view)
        m_view->TimelineEdited(m_gesture->MovesTimeline());
    m_gesture.reset();
    UpdateScrollBars();
    update();
}

void CObjectTree::mousePressEvent(QMouseEvent* event)
{
    HideObjectTip();
    if (event->button() != Qt::LeftButton || !m_model.document())
        return;
    const Point p { int(event->position().x()), int(event->position().y()) };
    m_pressedRow = m_model.RowAt(p);
    // Drops a drag whose release never arrived, before a new one can start.
    m_gesture.reset();
    // The answer is not needed: a release on the same row selects it whether or not an element
    // took the press.
    PressRowElement(m_pressedRow, p, event->modifiers() & Qt::ControlModifier);
}

void CObjectTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On an object's row: the play position moves to the object's start and
    // the bars scroll so that it is at their left end.
    const Point p { int(event->position().x()), int(event->position().y()) };
    const int index = m_model.RowAt(p);
    glimpser* document = m_model.document();
    if (event->button() != Qt::LeftButton || index < 0 || !document || !m_strip) {
        // Qt's default handler calls mousePressEvent, so a double click that is not handled here
        // still acts as a press.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const TreeRow& row = *m_model.rows()[size_t(index)];
    if (row.kind != ROW_OBJECT || !row.object)
        return;
    // Object times count from the recording's clock and the play position from the document's
    // start: an object at 5000 in a document starting at 2000 gives 3000. One that starts earlier
    // gives 0, which also keeps the unsigned cast below from wrapping.
    const int64_t start = std::max<int64_t>(0, int64_t(row.object->startTime) - document->start_time);
    m_strip->SetPosition(uint32_t(start), true);
    m_strip->model().SetOrigin(start);
}

void CObjectTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag ends first, so the click below works on the finished rows.
    EndGesture();
    const int row = m_model.RowAt({ int(event->position().x()), int(event->position().y()) });
    // Only a release on the row that was pressed is a click; a drag that ends on another row
    // leaves the selection as it is.
    if (row >= 0 && row == m_pressedRow && m_model.document())
        ClickRow(row, event->modifiers() & Qt::ControlModifier);
    m_pressedRow = -1;
}

void CObjectTree::contextMenuEvent(QContextMenuEvent* event)
{
    HideObjectTip();
    event->accept();
    // Cleared first, so that a right-click on nothing does not leave the item of an earlier one
    // behind.
    m_contextItem = nullptr;
    if (!m_model.document())
        return;
    const Point p { event->pos().x(), event->pos().y() };
    const RowContextTarget target = FindRowContextTarget(m_model, p);
    if (target.onBox) {
        // A right-click on a box works like a plain press there, and leaves the context item null
        // and the selection unchanged.
        PressRowElement(m_model.RowAt(p), p, false);
    } else if (target.row >= 0) {
        m_contextItem = target.item;
        ClickRow(target.row, false);
    }
    // Called last, when the selection and the context item are in place for the menu's commands.
    if (InstalledRowMenu())
        InstalledRowMenu()(target.menu, event->globalPos());
}

void CObjectTree::mouseMoveEvent(QMouseEvent* event)
{
    if (m_gesture && (event->buttons() & Qt::LeftButton)) {
        HideObjectTip();
        // Drag answers whether something changed, so moves without an effect neither mark the
        // project as modified nor repaint.
        if (m_gesture->Drag(m_model.TimeAt(int(event->position().x())))) {
            if (m_view)
                m_view->SetModified(true);
            update();
        }
        // During a drag the cursor keeps its shape and no tip is asked for.
        return;
    }
    // The rows take the keys (Page Up and Page Down) once the pointer is over them.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    const Point pt { p.x(), p.y() };
    // Cursor feedback: end handles and sound bars, bodies and markers.
    int answer = 0;
    for (const RowModel::Band& band : m_model.VisibleBands()) {
        const TreeRow& row = *m_model.rows()[size_t(band.index)];
        if (row.kind == ROW_SOUND && row.rowRect.contains(pt) && p.x() > row.soundBarStartX
            && p.x() < row.soundBarEndX) {
            answer = 2;
            break;
        }
        for (const RowHit& hit : row.hits) {
            if (hit.rect.contains(pt)) {
                answer = hit.endHandle ? 2 : 1;
                break;
            }
        }
        // The break above leaves only the hits of one row; this one ends the search through the
        // rows.
        if (answer)
            break;
    }
    if (answer == 2) {
        setCursor(Qt::SizeHorCursor);
        HideObjectTip();
    } else if (answer == 1) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
    if (answer != 2)
        CheckObjectTip(p);
}

// Asks for a tip when the pointer is over an object row whose object is not visible at the play
// position. It runs on nearly every move; ShowObjectTip ignores a repeated request for the same
// object, so the delay is not restarted. Returning early hides nothing, since the hot area of the
// last tip does that.
void CObjectTree::CheckObjectTip(QPoint p)
{
    const glimpser* document = m_model.document();
    if (!document || !m_view || !m_strip)
        return;
    // The row's band as the rows are laid out now (painting may lag).
    const Point pt { p.x(), p.y() };
    const TreeRow* row = nullptr;
    Rect band;
    for (const RowModel::Band& b : m_model.VisibleBands()) {
        // The band spans the full row from the left edge, so the name column counts as well as the
        // time area.
        band = { 0, b.top, m_model.RowRight(), b.top + kTimelineRowHeight };
        if (band.contains(pt)) {
            row = m_model.rows()[size_t(b.index)].get();
            break;
        }
    }
    if (!row || row->kind != ROW_OBJECT || !row->object)
        return;
    // The play position is brought to the recording's clock, the reverse of the step in
    // mouseDoubleClickEvent: 3000 in a document starting at 2000 is 5000.
    const int64_t now = int64_t(m_strip->GetPosition()) + document->start_time;
    if (!ObjectOffScreenAt(*row->object, now))
        return;
    // The hot area must be in screen pixels, as the filter compares it with global pointer
    // positions.
    const QPoint topLeft = mapToGlobal(QPoint(band.left, band.top));
    const Rect hot = Rect::fromSize(topLeft.x(), topLeft.y(), band.width(), band.height());
    const QPoint at = mapToGlobal(p);
    ShowObjectTip(at.x(), at.y(), row->object, hot);
}

} // namespace kv
