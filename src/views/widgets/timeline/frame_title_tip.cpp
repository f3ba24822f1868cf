/*
 * Connects the strip's model with Qt. Mouse events go into m_model, which calls back through the
 * StripHost methods to seek the view, update the rows, show the menu or repaint. Painting reads
 * the scale, flags, range and position from the model, and hands it the measured title width. The
 * view and the rows can be null, in which case the calls meant for them do nothing. Menu commands
 * run on the model directly or give it a callback that opens a dialog.
 */
#include "views/widgets/timeline/frame_title_tip.h"

#include "core/document/glimpser.h"
#include "platform/app_services.h"
#include "views/timeline/row_painter.h"
#include "views/timeline/timeline_view_port.h"
#include "views/widgets/timeline/frame_label_dlg.h"
#include "views/widgets/timeline/object_tree.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

namespace kv {

namespace {

// A local static is built on first use, so a runner can be installed at any point of start-up. All
// strips share it.
ActionSheetRunner& actionSheetRunner()
{
    static ActionSheetRunner runner;
    return runner;
}

// Triangles of the strip: down-pointing for the mode mark, the menu button
// and (red) the stop flags; right-pointing for a collapsed strip.
void DrawTriangle(QPainter& p, int x, int y, int size, bool down, bool red)
{
    // A size of 8 gives h = 4 and q = 2: a down-pointing triangle 8 wide and 4 high, centred on
    // (x, y).
    const int h = size / 2, q = size / 4;
    QPolygon poly;
    if (down)
        poly << QPoint(x - h, y - q) << QPoint(x + h, y - q) << QPoint(x, y + q);
    else
        poly << QPoint(x - q, y - h) << QPoint(x - q, y + h) << QPoint(x + q, y);
    p.setPen(QApplication::palette().color(QPalette::Shadow));
    p.setBrush(red ? QColor(0xFF, 0, 0) : QColor(0xF7, 0xF3, 0xE9));
    p.drawPolygon(poly);
    // The brush is reset but the pen keeps the shadow colour, so a caller that goes on drawing
    // sets its own pen.
    p.setBrush(Qt::NoBrush);
}

} // namespace

void SetActionSheetRunner(ActionSheetRunner runner)
{
    actionSheetRunner() = std::move(runner);
}

// The model receives this strip as its host before m_view and m_rows are initialised, so its
// constructor must not call host methods that read them.
CFrameTitleTip::CFrameTitleTip(QWidget* parent)
    : QWidget(parent)
    , m_model(*this)
{
    setObjectName(QStringLiteral("frameTitleTip"));
    setWindowTitle(TranslatedQ("Time line"));
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    // Qt skips clearing the background, so paintEvent starts by filling the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kTimelineStripHeight);
    m_model.SetScrollBarWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

CFrameTitleTip::~CFrameTitleTip()
{
    // Clears the shared pointer only if it still names this strip; another strip that has become
    // current stays registered.
    if (CurrentTimelineStrip() == this)
        SetCurrentTimelineStrip(nullptr);
}

glimpser* CFrameTitleTip::ActiveDocument() const
{
    // Without a view there is no document either, which also disables most menu items and hides
    // the range.
    return m_view ? m_view->Document() : nullptr;
}

void CFrameTitleTip::SeekView(uint32_t t)
{
    if (m_view)
        m_view->Seek(t);
}

void CFrameTitleTip::SetViewModified()
{
    if (m_view)
        m_view->SetModified(true);
}

void CFrameTitleTip::RowsPositionChanged(int32_t position)
{
    if (m_rows)
        m_rows->SetPosition(position);
}

void CFrameTitleTip::RowsOriginChanged(int32_t origin)
{
    if (m_rows)
        m_rows->SetOrigin(origin);
}

void CFrameTitleTip::RowsNameWidthChanged(int width)
{
    if (m_rows)
        m_rows->SetNameWidth(width);
}

void CFrameTitleTip::RowsRangeChanged()
{
    if (m_rows)
        m_rows->update();
}

void CFrameTitleTip::RedrawObjectRows()
{
    if (m_rows)
        m_rows->update();
}

void CFrameTitleTip::MovePointerToX(int x)
{
    // Replaces only the x: the pointer's screen position is mapped into the strip to get its y,
    // and the new point is mapped back.
    QCursor::setPos(mapToGlobal(QPoint(x, mapFromGlobal(QCursor::pos()).y())));
}

void CFrameTitleTip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_model.SetClientSize(width(), height());
}

void CFrameTitleTip::paintEvent(QPaintEvent*)
{
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor dark(face.red() * 70 / 100, face.green() * 70 / 100, face.blue() * 70 / 100);
    const int w = width(), h = height();
    QPainter p(this);
    p.fillRect(rect(), MixColours(face, QColor(0xFA, 0xF7, 0xF5), 30));

    DrawTriangle(p, 8, h / 2, 8, m_model.IsExpanded(), false);
    p.setPen(MixColours(pal.color(QPalette::Shadow), QColor(0xFA, 0xF7, 0xF5), 70));
    const QString title = windowTitle();
    // The width depends on the font, so each paint measures it and passes it on before the scale
    // is read.
    m_model.SetTitleWidth(p.fontMetrics().horizontalAdvance(title));
    p.drawText(16, 5 + p.fontMetrics().ascent(), title);
    p.setPen(dark);
    p.drawLine(0, h - 1, w, h - 1);

    // The ruler.
    const TimelineScale& scale = m_model.scale();
    p.drawLine(scale.nameWidth, 0, scale.nameWidth, h);
    QFont small = p.font();
    small.setPixelSize(9);
    p.setFont(small);
    for (const RulerTick& tick : RulerTicks(scale, w)) {
        p.drawLine(tick.x, 0, tick.x, 3);
        p.drawLine(tick.x, h - 3, tick.x, h);
        if (tick.second) {
            const QString label = QString::asprintf("%d s", tick.seconds);
            const int tw = p.fontMetrics().horizontalAdvance(label);
            // Centres the label on the point 6 pixels right of the tick: one 8 wide starts at
            // tick.x + 2, one 18 wide at tick.x - 3.
            p.drawText(tick.x + (12 - tw) / 2, 5 + p.fontMetrics().ascent(), label);
        }
    }
    p.drawLine(w - kTimelineMenuButtonWidth, 0, w - kTimelineMenuButtonWidth, h);
    DrawTriangle(p, w - 8, h / 2, 8, true, false);

    // The flags.
    p.setPen(Qt::black);
    for (const FlagMark& flag : m_model.LayoutFlags()) {
        switch (flag.kind) {
        case FlagMark::StopFlag:
            DrawTriangle(p, flag.x, 8, 8, true, true);
            break;
        case FlagMark::Action:
            // Set again for each letter, because a stop flag drawn before it leaves the shadow pen
            // behind.
            p.setPen(Qt::black);
            p.drawText(flag.x - 2, 8 + p.fontMetrics().ascent(), QStringLiteral("a"));
            break;
        case FlagMark::Label:
            p.setPen(Qt::black);
            p.drawText(flag.x - 3, p.fontMetrics().ascent(), QStringLiteral("o"));
            break;
        }
    }

    // The selected range and the position line, inverted.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // Both fills below invert the pixels, so where the position line crosses the range it turns
    // them back to their first colours and stays visible.
    if (m_model.rangeShown() && ActiveDocument()) {
        // Both ends are held between the name column and the menu button. With a name width of
        // 100, ends at 40 and 160 give a band from 100 to 160; a range wholly off one side
        // collapses to equal ends and is not drawn.
        const int xa
            = std::clamp(scale.XOf(m_model.rangeStart()), scale.nameWidth, w - kTimelineMenuButtonWidth);
        const int xb
            = std::clamp(scale.XOf(m_model.rangeEnd()), scale.nameWidth, w - kTimelineMenuButtonWidth);
        // The ends may come in either order, hence the minimum and the absolute difference.
        if (xa != xb)
            p.fillRect(QRect(std::min(xa, xb), 0, std::abs(xb - xa), h), Qt::black);
    }
    const int x = scale.XOf(m_model.GetPosition());
    // The line is 5 pixels wide around x. With a name width of 100 it covers 102 to 106 at x = 104
    // and is left out at x = 103, so it never touches the name column.
    if (x >= scale.nameWidth + 4)
        p.fillRect(QRect(x - 2, 0, 5, h), Qt::black);
}

void CFrameTitleTip::UpdateCursor(Point p)
{
    // An empty answer means that the present cursor stays.
    const auto shape = m_model.CursorAt(p);
    if (!shape)
        return;
    switch (*shape) {
    case StripCursor::Flag:
        setCursor(Qt::OpenHandCursor);
        break;
    case StripCursor::NameEdge:
        setCursor(Qt::SplitHCursor);
        break;
    case StripCursor::PositionHandle:
        setCursor(Qt::SizeHorCursor);
        break;
    case StripCursor::Arrow:
        unsetCursor();
        break;
    }
}

void CFrameTitleTip::mousePressEvent(QMouseEvent* event)
{
    const Point p { int(event->position().x()), int(event->position().y()) };
    if (event->button() == Qt::LeftButton) {
        // Press decides what was grabbed, so the drag mode is read after it; the closed hand then
        // shows before the first move.
        m_model.Press(p);
        if (m_model.dragMode() == StripDrag::Flag)
            setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::RightButton) {
        m_model.RightPress(p);
    }
}

void CFrameTitleTip::mouseMoveEvent(QMouseEvent* event)
{
    const Point p { int(event->position().x()), int(event->position().y()) };
    // The model gets moves only while the left button is down, whereas the cursor is refreshed on
    // every move, after the model has handled it.
    if (event->buttons() & Qt::LeftButton)
        m_model.Move(p);
    UpdateCursor(p);
}

void CFrameTitleTip::mouseReleaseEvent(QMouseEvent* event)
{
    const Point p { int(event->position().x()), int(event->position().y()) };
    // Ctrl counts as it stands at the release, not at the press.
    if (event->button() == Qt::LeftButton)
        m_model.Release(p, event->modifiers() & Qt::ControlModifier);
    else if (event->button() == Qt::RightButton)
        m_model.RightRelease(p);
    UpdateCursor(p);
}

// The enabled states are worked out once, here, so a menu kept for later would go stale when the
// position or the document changes.
QMenu* CFrameTitleTip::BuildStripMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("stripMenu"));
    const bool document = ActiveDocument() != nullptr;
    const bool action = m_model.HasActionAtPosition();
    // Each item carries the id of the main frame's command that does the same.
    auto add = [&](int id, const char* text, const char* shortcut, bool enabled, auto slot) {
        // The strip is the context of the connection, so the slot is dropped if the strip is
        // destroyed before the menu.
        QAction* a = menu->addAction(TranslatedQ(text), this, slot);
        if (shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        a->setEnabled(enabled);
        a->setData(id);
        return a;
    };
    add(240, "&Insert stop flag", "Ctrl+I", document, [this] { m_model.InsertStopFlag(); });
    // An action can be inserted only where the position has none, and modified only where it has
    // one.
    add(32905, "Insert &action...", "Ctrl+A", document && !action, [this] { InsertAction(); });
    add(32908, "Modify action...", nullptr, action, [this] { ModifyAction(); });
    add(32924, "Insert frame label...", nullptr, document, [this] { InsertLabel(); });
    add(32925, "Rename frame label...", nullptr, action, [this] { RenameLabel(); });
    add(241, "&Delete flag", "Ctrl+W", document, [this] { m_model.DeleteFlag(); });
    add(282, "Next flag", "Ctrl+L", document, [this] { m_model.GotoNextFlag(); });
    add(283, "Prev flag", "Ctrl+K", document, [this] { m_model.GotoPrevFlag(); });
    add(242, "&Remove All flag", nullptr, document, [this] { m_model.RemoveAllFlags(); });
    return menu;
}

void CFrameTitleTip::ShowStripMenu(Point at)
{
    QMenu* menu = BuildStripMenu(this);
    // popup returns at once while the menu is still open, so the menu lives on the heap and
    // deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit stripMenuShown(menu);
    menu->popup(mapToGlobal(QPoint(at.x, at.y)));
}

void CFrameTitleTip::InsertAction()
{
    const ActionSheetRunner& run = actionSheetRunner();
    // The model supplies the action to edit and learns from the result whether the user finished
    // the sheet. With no runner installed the command does nothing.
    if (run)
        m_model.InsertAction([&](SAction& action) { return run(this, action); });
}

void CFrameTitleTip::ModifyAction()
{
    const ActionSheetRunner& run = actionSheetRunner();
    if (run)
        m_model.ModifyAction([&](SAction& action) { return run(this, action); });
}

// The name goes in as the text to show, an empty one giving a default, and comes back changed only
// on OK; after a cancel it is untouched and the result is false.
bool CFrameTitleTip::AskLabelName(std::string& name)
{
    CFrameLabelDlg dlg(ActiveDocument(), this);
    dlg.SetName(name);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    name = dlg.GetName();
    return true;
}

void CFrameTitleTip::InsertLabel()
{
    m_model.InsertLabel([this](std::string& name) { return AskLabelName(name); });
}

// Shares AskLabelName with InsertLabel, so both commands use the same dialog and the same rule for
// empty names.
void CFrameTitleTip::RenameLabel()
{
    m_model.RenameLabel([this](std::string& name) { return AskLabelName(name); });
}

} // namespace kv
