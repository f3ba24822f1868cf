/*
 * Implements a toolbar button that keeps a line width, and the pop-up of sample lines that sets
 * it. A left press opens the pop-up; releasing the mouse over a sample goes through WidthAt to the
 * button's Choose, which stores the width, closes the pop-up and triggers the command. Widths
 * count from 1, so 0 serves as "no sample" both for the hot row and for a click beside the rows.
 */
#include "shell/widgets/toolbar/line_type_button.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

CBCGLineTypeMenuButton::CBCGLineTypeMenuButton(QAction* command, QString label, QWidget* parent)
    : QToolButton(parent)
    , m_command(command)
    , m_label(std::move(label))
{
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // Copies what the button shows from the command, once at the start and again whenever the
    // action reports a change.
    auto follow = [this] {
        setIcon(m_command->icon());
        setToolTip(m_command->toolTip());
        setStatusTip(m_command->statusTip());
        setEnabled(m_command->isEnabled());
    };
    connect(m_command, &QAction::changed, this, follow);
    follow();
}

void CBCGLineTypeMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        OpenPopup();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

CLinePopup* CBCGLineTypeMenuButton::OpenPopup()
{
    // A pop-up that is still open is returned as it is; otherwise a new one is placed at the
    // button's lower left corner.
    if (!m_popup) {
        m_popup = new CLinePopup(this);
        m_popup->move(mapToGlobal(rect().bottomLeft()));
        m_popup->show();
    }
    return m_popup;
}

void CBCGLineTypeMenuButton::Choose(int width)
{
    // Stored before the trigger, so that a handler of the command reads the new width.
    m_lineWidth = width;
    if (m_popup)
        m_popup->close();
    m_command->trigger();
}

CLinePopup::CLinePopup(CBCGLineTypeMenuButton* owner)
    : QWidget(owner, Qt::Popup)
    , m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves would arrive only with a button held down and no row would light up
    // under the mouse.
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
}

QRect CLinePopup::ItemRect(int index)
{
    const int y = kMargin + index * kItemHeight;
    // Both corners are inclusive, hence the -1: each row is kItemHeight high and the next begins
    // right below it.
    return QRect(QPoint(kMargin, y), QPoint(kWidth - kMargin - 1, y + kItemHeight - 1));
}

int CLinePopup::WidthAt(QPoint p)
{
    for (int i = 0; i < kItems; ++i)
        if (ItemRect(i).contains(p))
            return i + 1;
    return 0;
}

void CLinePopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The bar: halfway between the button face and white.
    const QColor face = palette().color(QPalette::Button);
    // For a face component of 240 the result is (12000 + 12750) / 100 = 247.
    p.fillRect(rect(),
        QColor((face.red() * 50 + 255 * 50) / 100, (face.green() * 50 + 255 * 50) / 100,
            (face.blue() * 50 + 255 * 50) / 100));
    const QColor window = palette().color(QPalette::Base);
    // If the button is gone, 0 matches no row and none is marked as current.
    const int current = m_owner ? m_owner->GetLineWidth() : 0;
    for (int i = 0; i < kItems; ++i) {
        const QRect r = ItemRect(i);
        p.fillRect(r, window);
        if (m_hot == i + 1 || current == i + 1) {
            p.fillRect(
                r, QColor(window.red() * 95 / 100, window.green() * 95 / 100, window.blue() * 95 / 100));
            p.setPen(palette().color(QPalette::Dark));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        const int middle = r.top() + r.height() / 2;
        // The pen is as wide as the row's value. Flat caps end each line exactly at its end
        // points; square ones would make thick samples longer than thin ones.
        p.setPen(QPen(Qt::black, i + 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(r.left() + 6, middle, r.right() - 6, middle);
    }
}

void CLinePopup::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = WidthAt(event->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void CLinePopup::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of the press that opened the pop-up comes outside it (a
    // press outside closes the pop-up by itself). A click beside the samples
    // chooses nothing: it would otherwise take the focused object's outline away.
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos))
        return;
    const int width = WidthAt(pos);
    // Choose closes the pop-up itself; in the gaps around the rows it closes here and the command
    // is not run.
    if (width > 0 && m_owner)
        m_owner->Choose(width);
    else
        close();
}

} // namespace kv
