/*
 * Paints a row of tabs with two scroll buttons at the right end and turns mouse input into
 * scrolling, tab picks and menu commands. m_tabs holds titles and callbacks while m_model holds
 * widths, scroll position and the active index; both use the same index, so adding and removing
 * must change them together. Mouse handlers set the buttons' hot and pressed flags, and the repeat
 * timer and the release handler turn pressed into scroll steps. A click on a tab only runs its
 * callback; the active mark is set through SetActiveTab.
 */
#include "shell/widgets/mdi_tab_wnd.h"

#include "shell/widgets/translate_widgets.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

#include <algorithm>

namespace kv {

namespace {

// Scroll interval while a button is held: a full second gives about ten steps.
constexpr int kRepeatMs = 100;
constexpr int kButtonSize = 16;
constexpr int kArrowHeight = 10;

// 95 % of each channel of the window colour, as the strip's background.
QColor StripBackground(const QPalette& palette)
{
    // Integer arithmetic rounds down: a channel of 255 becomes 242.
    const QColor window = palette.color(QPalette::Base);
    return QColor(window.red() * 95 / 100, window.green() * 95 / 100, window.blue() * 95 / 100);
}

} // namespace

CMdiTabWnd::CMdiTabWnd(QWidget* parent)
    : MdiTabStrip(parent)
    , m_font(QStringLiteral("Arial"))
{
    setObjectName(QStringLiteral("tabStrip"));
    // A cell height of 14 pixels.
    m_font.setPixelSize(12);
    // Without tracking, move events arrive only while a mouse button is down, and the scroll
    // buttons could not light up under a passing pointer.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CMdiTabWnd::~CMdiTabWnd() = default;

// Gives null for an index out of range, so a search result can be passed in unchecked.
MdiTab* CMdiTabWnd::tab(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].get() : nullptr;
}

// Only compares addresses and does not read the tab, so a null or unknown pointer simply yields
// kNone.
int CMdiTabWnd::IndexOf(const MdiTab* tab) const
{
    for (int i = 0; i < count(); ++i)
        if (m_tabs[size_t(i)].get() == tab)
            return i;
    return TabStripModel::kNone;
}

// The strip owns the record. The returned pointer stays valid while other tabs come and go,
// because the vector holds pointers to separately allocated records; it ends with RemoveTab.
MdiTab* CMdiTabWnd::AddTab(const QString& title, std::function<void()> activate)
{
    const int width = QFontMetrics(m_font).horizontalAdvance(title) + TabStripModel::kTextPadding;
    m_tabs.push_back(std::make_unique<MdiTab>(MdiTab { title, std::move(activate) }));
    // The model gets the current width before it places the new tab. this-> is needed because the
    // local width hides the method.
    m_model.SetClientWidth(this->width());
    m_model.Add(width);
    update();
    return m_tabs.back().get();
}

void CMdiTabWnd::RemoveTab(MdiTab* tab)
{
    const int index = IndexOf(tab);
    if (index == TabStripModel::kNone)
        return;
    // Frees the record, so the caller's pointer is dead from here on. The model must drop the same
    // index to stay in step.
    m_tabs.erase(m_tabs.begin() + index);
    m_model.Remove(index);
    update();
    // An empty strip paints nothing; what lies beneath shows again.
    if (m_tabs.empty() && parentWidget())
        parentWidget()->update();
}

void CMdiTabWnd::SetActiveTab(MdiTab* tab)
{
    const int index = IndexOf(tab);
    if (index == TabStripModel::kNone)
        return;
    m_model.SetActive(index);
    update();
}

void CMdiTabWnd::RenameTab(MdiTab* tab, const QString& title)
{
    // The tab is looked up before its title is written, so an unknown pointer is never written
    // through.
    const int index = IndexOf(tab);
    if (index == TabStripModel::kNone)
        return;
    tab->title = title;
    // The new text has its own width, and the model places the tabs by these widths.
    m_model.SetWidth(index, QFontMetrics(m_font).horizontalAdvance(title) + TabStripModel::kTextPadding);
    update();
}

void CMdiTabWnd::ScrollLeft()
{
    m_model.ScrollLeft();
    update();
}

void CMdiTabWnd::ScrollRight()
{
    m_model.ScrollRight();
    update();
}

// Both buttons are placed from the right edge. In a strip 200 pixels wide the left one covers x
// 164 to 179 and the right one 182 to 197, with two pixels between them and two at the edge.
QRect CMdiTabWnd::ButtonRect(const ScrollButton& button) const
{
    const int x = width() - (button.direction == 'l' ? 36 : 18);
    return { x, 2, kButtonSize, kButtonSize };
}

QRect CMdiTabWnd::LeftButtonRect() const
{
    return ButtonRect(m_left);
}

QRect CMdiTabWnd::RightButtonRect() const
{
    return ButtonRect(m_right);
}

bool CMdiTabWnd::Disabled(const ScrollButton& button) const
{
    return button.direction == 'l' ? m_model.leftDisabled() : m_model.rightDisabled();
}

// Used by the timer and by the release. At the end of the range it does nothing, so holding the
// button longer is harmless.
void CMdiTabWnd::Scroll(const ScrollButton& button)
{
    if (Disabled(button))
        return;
    if (button.direction == 'l')
        ScrollLeft();
    else
        ScrollRight();
}

void CMdiTabWnd::resizeEvent(QResizeEvent* event)
{
    MdiTabStrip::resizeEvent(event);
    // The model keeps its own copy of the width and must hear of each change.
    m_model.SetClientWidth(width());
}

// Paints in layers: background, tabs, then the corner with the buttons on top. Tabs are therefore
// not clipped at the buttons but simply covered.
void CMdiTabWnd::paintEvent(QPaintEvent*)
{
    if (m_tabs.empty())
        return;
    const QColor background = StripBackground(palette());
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Shadow);
    const QColor text = palette().color(QPalette::ButtonText);

    QPainter painter(this);
    painter.fillRect(rect(), background);
    painter.setPen(shadow);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setFont(m_font);
    for (int i = 0; i < count(); ++i) {
        const QRect r = m_model.TabRect(i);
        const bool active = i == m_model.active();
        painter.fillRect(r, active ? face : background);
        painter.setPen(active ? text : shadow);
        // One pixel left of the tab, where the divider goes. The text starts 8 pixels further: for
        // a tab starting at 10, x is 9 and the text begins at 17.
        const int x = r.left() - 1;
        painter.drawText(QRect(x + 8, 2, r.right() - x - 8, r.height()), Qt::AlignLeft | Qt::AlignTop,
            m_tabs[size_t(i)]->title);
        painter.setPen(shadow);
        // QRect::right() and bottom() name the last pixel inside, so adding 1 puts the lines just
        // outside the tab.
        const int right = r.right() + 1;
        const int bottom = r.bottom() + 1;
        // The active tab gets a line on the right and below. Others get a short divider on their
        // left, except the first, which has no neighbour there.
        if (active) {
            painter.drawLine(right, r.top(), right, bottom);
            painter.drawLine(r.left(), bottom, right, bottom);
        } else if (i > 0) {
            painter.drawLine(x, r.top() + 2, x, bottom - 2);
        }
    }
    // The buttons' corner covers tabs that run under it.
    painter.fillRect(QRect(width() - 36, 1, 36, height() - 1), background);
    // The top line is drawn again, over anything the tabs may have painted on that row.
    painter.setPen(shadow);
    painter.drawLine(0, 0, width() - 1, 0);
    PaintButton(painter, m_left);
    PaintButton(painter, m_right);
}

void CMdiTabWnd::PaintButton(QPainter& painter, const ScrollButton& button) const
{
    const QRect r = ButtonRect(button);
    const bool disabled = Disabled(button);
    // The raised frame appears only under the pointer and only if the button can scroll; while
    // pressed, light and dark change places so that it looks sunken.
    if (button.hot && !disabled) {
        QColor light = palette().color(QPalette::Light);
        QColor dark = palette().color(QPalette::Shadow);
        if (button.pressed)
            std::swap(light, dark);
        // 15 is the button size less one: the last pixel inside the 16-pixel square.
        const int right = r.left() + 15;
        const int bottom = r.top() + 15;
        painter.setPen(light);
        painter.drawLine(r.left(), r.top(), right, r.top());
        painter.drawLine(r.left(), r.top(), r.left(), bottom);
        painter.setPen(dark);
        painter.drawLine(right, r.top(), right, bottom);
        painter.drawLine(r.left(), bottom, right, bottom);
    }
    // With the button's top at 2 the arrow runs from y 4 to 14 with its tip at 9. For a left
    // button at x 164 the upright side is at 175 and the tip at 170.
    const int top = r.top() + 2;
    const int bottom = top + kArrowHeight;
    const int middle = top + kArrowHeight / 2;
    QPolygon arrow;
    if (button.direction == 'l') {
        const int side = r.left() + 11;
        arrow << QPoint(side, top) << QPoint(side, bottom) << QPoint(side - kArrowHeight / 2, middle);
    } else {
        const int side = r.left() + 4;
        arrow << QPoint(side, top) << QPoint(side, bottom) << QPoint(side + kArrowHeight / 2, middle);
    }
    painter.setPen(palette().color(QPalette::Shadow));
    // A disabled arrow is filled with the background colour, so only its outline shows.
    painter.setBrush(disabled ? StripBackground(palette()) : QColor(Qt::black));
    painter.drawPolygon(arrow);
    painter.setBrush(Qt::NoBrush);
}

// Pressing only marks the button and starts the timer; the first step comes with the first tick or
// with the release, whichever is earlier.
void CMdiTabWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    for (ScrollButton* button : { &m_left, &m_right }) {
        if (ButtonRect(*button).contains(p)) {
            button->pressed = true;
            update(ButtonRect(*button));
        }
    }
    if (m_left.pressed || m_right.pressed)
        m_repeat.start(kRepeatMs, this);
}

void CMdiTabWnd::timerEvent(QTimerEvent* event)
{
    // Timers other than the repeat timer go to the base class.
    if (event->timerId() != m_repeat.timerId()) {
        MdiTabStrip::timerEvent(event);
        return;
    }
    bool any = false;
    for (ScrollButton* button : { &m_left, &m_right }) {
        // Only the flag counts, not the pointer's place, so scrolling goes on if the pointer
        // slides off the held button.
        if (button->pressed) {
            any = true;
            Scroll(*button);
        }
    }
    if (!any)
        StopRepeat();
}

void CMdiTabWnd::StopRepeat()
{
    m_repeat.stop();
}

// The right button opens the menu on the active tab only. The left button first ends a scroll
// press; otherwise it picks the tab under the pointer.
void CMdiTabWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const int active = m_model.active();
        if (active != TabStripModel::kNone && m_model.TabRect(active).contains(p))
            ShowTabMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    bool anyPressed = false;
    for (ScrollButton* button : { &m_left, &m_right }) {
        if (button->pressed) {
            anyPressed = true;
            button->pressed = false;
            // A click shorter than one timer interval scrolls once, here. Holding for 250 ms gives
            // the ticks at 100 and 200 plus this one, three steps.
            Scroll(*button);
            update(ButtonRect(*button));
        }
    }
    StopRepeat();
    // A release that ends a scroll press must not also pick a tab, since tabs can lie beneath the
    // buttons.
    if (anyPressed)
        return;
    const int index = m_model.TabAt(p);
    // The callback may close windows and so remove tabs: copy it first.
    if (MdiTab* hit = tab(index); hit && hit->activate) {
        const std::function<void()> activate = hit->activate;
        activate();
    }
}

void CMdiTabWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    for (ScrollButton* button : { &m_left, &m_right }) {
        const bool hot = ButtonRect(*button).contains(p);
        // Repaints a button only when its state changes, not on every move.
        if (hot != button->hot) {
            button->hot = hot;
            update(ButtonRect(*button));
        }
    }
}

void CMdiTabWnd::leaveEvent(QEvent* event)
{
    MdiTabStrip::leaveEvent(event);
    // No further move events come once the pointer is outside, so the highlight has to be cleared
    // here.
    for (ScrollButton* button : { &m_left, &m_right }) {
        if (button->hot) {
            button->hot = false;
            update(ButtonRect(*button));
        }
    }
}

// Each item carries its command number as data, so the handler does not depend on the translated
// text.
void CMdiTabWnd::ShowTabMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(TranslateText("&Close"))->setData(kCloseCommand);
    menu.addAction(TranslateText("&Save"))->setData(kSaveCommand);
    menu.addSeparator();
    menu.addAction(TranslateText("Close all"))->setData(kCloseAllCommand);
    // Blocks until the menu closes and gives null if it was dismissed; then no command is sent.
    QAction* chosen = menu.exec(globalPos);
    if (chosen && m_commandHandler)
        m_commandHandler(chosen->data().toInt());
}

} // namespace kv
