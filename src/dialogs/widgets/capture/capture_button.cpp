/*
 * A tool button that picks either a window, by dragging from the button over the screen, or an
 * area, by drawing on a picture of the screen. In window mode the press, move and release handlers
 * frame the window under the pointer and report the last one framed. In area mode the release
 * starts a chain of callbacks: the program's windows step aside, the screen picture is fetched,
 * the overlay shows it, and SetCaptureRect receives the corners, stores them and brings the
 * windows back.
 */
#include "dialogs/widgets/capture/capture_button.h"

#include "dialogs/widgets/capture/capture_rect_wnd.h"
#include "dialogs/widgets/capture/window_outline.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

CCaptureButton::CCaptureButton(Callbacks callbacks, QWidget* parent)
    : QAbstractButton(parent)
    , m_callbacks(std::move(callbacks))
    , m_windows(ScreenWindows::open())
{
    setObjectName(QStringLiteral("captureTool"));
    setFixedSize(33, 32);
    setText(QStringLiteral("&Capture"));
}

CCaptureButton::~CCaptureButton()
{
    // The blink and the overlay both hold callbacks that use this tool, so neither may outlive it.
    // The pointers may be null here, which delete accepts.
    m_blinker.Stop();
    delete m_overlay.data();
    delete m_outline.data();
}

void CCaptureButton::FrameWindow(ScreenWindowId window)
{
    // Window 0, no access to the screen's windows and a window without a rectangle all end the
    // same way: the outline is hidden. Callers use FrameWindow(0) for just that.
    const std::optional<Rect> area = window && m_windows ? m_windows->WindowRect(window) : std::nullopt;
    if (!area) {
        if (m_outline)
            m_outline->hide();
        return;
    }
    if (!m_outline)
        m_outline = new WindowOutline(this->window());
    m_outline->ShowAround(*area);
}

void CCaptureButton::FlashWindowFrame(ScreenWindowId window)
{
    // Each hidden step passes 0, which takes the outline away until the next shown step.
    m_blinker.Start(kWindowFrameBlink, [this, window](bool shown) { FrameWindow(shown ? window : 0); });
}

void CCaptureButton::SetMode(int mode)
{
    m_mode = mode;
    update();
}

void CCaptureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    p.setPen(QColor(0x40, 0x40, 0x40));
    // A one pixel pen covers one pixel more than the rectangle's width and height, so without the
    // -1 the right and bottom edges would fall outside the widget. The window's frame below is 24
    // × 21 around a 25 × 22 fill for the same reason.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_mode == kWindowMode) {
        // A small window with a sight in it.
        p.fillRect(QRect(4, 5, 25, 22), Qt::white);
        p.fillRect(QRect(4, 5, 25, 4), QColor(0x20, 0x50, 0xA0));
        p.drawRect(QRect(4, 5, 24, 21));
        if (!m_pressedFace) {
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(QPoint(16, 17), 5, 5);
            p.drawLine(16, 10, 16, 24);
            p.drawLine(9, 17, 23, 17);
        }
    } else {
        // A white frame with a cross.
        p.setPen(QPen(Qt::white, 2));
        p.fillRect(QRect(3, 3, 27, 26), QColor(0x50, 0x50, 0x50));
        p.drawRect(QRect(6, 6, 20, 19));
        if (!m_pressedFace) {
            p.setPen(QPen(Qt::red, 1));
            p.drawLine(16, 9, 16, 22);
            p.drawLine(10, 15, 22, 15);
        }
    }
}

void CCaptureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mode == kWindowMode) {
        m_picked = 0;
        m_framed = 0;
        m_dragging = true;
        // A flash left from the previous pick would otherwise go on switching the outline during
        // the new drag.
        m_blinker.Stop();
        FrameWindow(0);
        setCursor(Qt::CrossCursor);
    }
    m_pressedFace = true;
    update();
}

void CCaptureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mode != kWindowMode || !m_dragging || !m_windows)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // Over the excluded area nothing changes: the window framed last stays framed and picked.
    if (m_callbacks.excluded && m_callbacks.excluded().contains(global))
        return;
    const std::optional<ScreenWindowId> under = m_windows->WindowAt({ global.x(), global.y() });
    const ScreenWindowId w = under.value_or(0);
    // Acts only when the window under the pointer changes, not on every move. Going from window A
    // to a spot without a window hides the outline but leaves m_picked at A, so a release there
    // still picks A. Going back to A frames it and calls windowFramed again.
    if (w != m_framed)
        FrameWindow(w);
    if (w != 0 && w != m_framed) {
        m_picked = w;
        if (m_callbacks.windowFramed)
            m_callbacks.windowFramed(w);
    }
    m_framed = w;
}

void CCaptureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mode == kWindowMode) {
        unsetCursor();
        m_dragging = false;
        m_pressedFace = false;
        m_framed = 0;
        FrameWindow(0);
        update();
        if (m_picked)
            FlashWindowFrame(m_picked);
        // Called with 0 too, when the drag has framed no window, so the receiver must expect that.
        if (m_callbacks.windowPicked)
            m_callbacks.windowPicked(m_picked);
        return;
    }
    AskForArea();
}

void CCaptureButton::AskForArea()
{
    if (m_mode != kAreaMode || !isEnabled())
        return;
    // One picture at a time: the tool waits, disabled, for its picture.
    // Disabling moves the keyboard focus on: it comes back with the picture,
    // so that the page's keys go on from the tool as before. The picture
    // shows what lies under the program's own windows (the wizard above
    // all): they step aside until the area is chosen.
    const bool hadFocus = hasFocus();
    setEnabled(false);
    m_aside.Start([this, hadFocus] { TakeScreenPicture(hadFocus); });
}

void CCaptureButton::TakeScreenPicture(bool hadFocus)
{
    auto pictureCame
        = [tool = QPointer<CCaptureButton>(this), hadFocus](QImage picture, const std::string& whyNone) {
              if (!tool)
                  return;
              // Must come before setFocus, since a disabled widget cannot take the focus.
              tool->setEnabled(true);
              if (hadFocus)
                  tool->setFocus(Qt::OtherFocusReason);
              // Without the desktop's picture the tool would show a blank
              // screen, and an area drawn there would miss the desktop's scale.
              if (!whyNone.empty()) {
                  // The windows come back first, so that the message has its parent on the screen.
                  // When there is a picture they stay aside until SetCaptureRect.
                  tool->m_aside.PutBack();
                  ShowMessageBox(tool->window(), whyNone, MB_OK);
              } else {
                  tool->ShowOverlay(picture);
              }
          };
    if (!m_callbacks.screenPicture) {
        // Nobody supplies a picture: the overlay opens at once with a null image, and the empty
        // reason means no message.
        pictureCame({}, {});
        return;
    }
    m_callbacks.screenPicture(std::move(pictureCame));
}

void CCaptureButton::ShowOverlay(const QImage& picture)
{
    // Made at the first use and kept; later captures only give it a new picture.
    if (!m_overlay)
        m_overlay = new CCaptureRectWnd(
            [this](int x1, int y1, int x2, int y2) { SetCaptureRect(x1, y1, x2, y2); }, window());
    m_overlay->SnapshotAndShow(picture);
}

void CCaptureButton::SetCaptureRect(int x1, int y1, int x2, int y2)
{
    m_aside.PutBack();
    m_lastArea = { x1, y1, x2, y2 };
    // The corners come in the order they were drawn. A drag from (300, 200) to (100, 50) is saved
    // in the settings as left 100, top 50, right 300, bottom 200, while m_lastArea and areaChosen
    // get the corners as drawn.
    const Rect n { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
    WriteSetting(setting::capture_rect_left, n.left);
    WriteSetting(setting::capture_rect_top, n.top);
    WriteSetting(setting::capture_rect_right, n.right);
    WriteSetting(setting::capture_rect_bottom, n.bottom);
    m_pressedFace = false;
    update();
    if (m_callbacks.areaChosen)
        m_callbacks.areaChosen(x1, y1, x2, y2);
}

} // namespace kv
