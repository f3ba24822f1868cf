/*
 * Implements a toolbar button that carries a colour and an alpha, and the pop-up that changes
 * them. A left press opens the pop-up, which takes its layout and starting alpha from the button;
 * a released click goes through CellAt to ClickCell, which stores the choice in the button, closes
 * the pop-up and triggers the command. Buttons of the same command share their colour through a
 * process-wide list, while the alpha stays with the one button. A negative colour means none;
 * others hold red in the lowest byte.
 */
#include "shell/widgets/toolbar/colour_menu_button.h"

#include <QAction>
#include <QColorDialog>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace kv {

namespace {

// Made on first use and handed out by reference, so that SetColourDialogRunner can replace it in
// place.
ColourDialogRunner& DialogRunner()
{
    static ColourDialogRunner runner = [](QWidget* parent, uint32_t& colour, uint8_t& alpha) {
        // Red is the low byte: 0x102030 opens the dialog with red 0x30, green 0x20 and blue 0x10.
        // The result is packed the same way.
        const QColor initial(
            int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), alpha);
        const QColor chosen = QColorDialog::getColor(initial, parent, {}, QColorDialog::ShowAlphaChannel);
        if (!chosen.isValid())
            return false;
        colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        alpha = uint8_t(chosen.alpha());
        return true;
    };
    return runner;
}

// Plain pointers to the living buttons in order of creation; the constructor adds and the
// destructor removes, so no entry outlives its button.
std::vector<CBCGColorMenuButton*>& AllButtons()
{
    static std::vector<CBCGColorMenuButton*> buttons;
    return buttons;
}

QColor ToolbarQColor(int64_t colour)
{
    if (colour < 0)
        return QColor(Qt::transparent);
    const auto c = uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QRect ToQRect(const Rect& r)
{
    // Rect's right and bottom are exclusive, while a QRect made from two corners includes both: 0
    // to 10 becomes 0 to 9, still 10 pixels wide.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

void SetColourDialogRunner(ColourDialogRunner runner)
{
    DialogRunner() = std::move(runner);
}

CBCGColorMenuButton::CBCGColorMenuButton(QAction* command, std::vector<uint32_t> palette, QWidget* parent)
    : QToolButton(parent)
    , m_command(command)
    , m_palette(palette.empty() ? DefaultPalette() : std::move(palette))
{
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // The command is not the button's default action, so its icon, tips and enabled state are
    // copied by hand, now and on each change.
    auto follow = [this] {
        setIcon(m_command->icon());
        setToolTip(m_command->toolTip());
        setStatusTip(m_command->statusTip());
        setEnabled(m_command->isEnabled());
    };
    connect(m_command, &QAction::changed, this, follow);
    follow();
    // Searched from the newest button back, before this one joins the list; buttons without a
    // colour are passed over.
    for (auto it = AllButtons().rbegin(); it != AllButtons().rend(); ++it)
        if ((*it)->m_command == m_command && (*it)->m_colour != kNoColour) {
            m_colour = (*it)->m_colour;
            break;
        }
    AllButtons().push_back(this);
}

CBCGColorMenuButton::~CBCGColorMenuButton()
{
    std::erase(AllButtons(), this);
}

void CBCGColorMenuButton::SetColor(int64_t colour, bool notify)
{
    m_colour = colour;
    update();
    if (!notify)
        return;
    // The others are set with notify off, otherwise two buttons would keep notifying each other
    // without end. The command is not run here.
    for (CBCGColorMenuButton* other : AllButtons())
        if (other != this && other->m_command == m_command)
            other->SetColor(colour, false);
}

void CBCGColorMenuButton::EnableAutomaticButton(const std::string& label, uint32_t colour, bool enable)
{
    m_automaticLabel = enable ? label : std::string();
    if (enable)
        m_automaticColour = colour;
}

void CBCGColorMenuButton::EnableOtherButton(const std::string& label, bool enable)
{
    m_dialogLabel = enable ? label : std::string();
}

bool CBCGColorMenuButton::OpenColorDialog()
{
    // The dialog works on copies, so Cancel or an empty runner leaves the button's colour and
    // alpha as they were. With no colour it starts from black.
    uint32_t colour = m_colour < 0 ? 0 : uint32_t(m_colour);
    uint8_t alpha = m_alpha;
    if (!DialogRunner() || !DialogRunner()(this, colour, alpha))
        return false;
    SetColor(colour, true);
    m_alpha = alpha;
    return true;
}

ColourPopupLook CBCGColorMenuButton::PopupLook() const
{
    ColourPopupLook look;
    look.palette = m_palette;
    look.current = m_colour;
    look.automaticLabel = m_automaticLabel;
    look.dialogLabel = m_dialogLabel;
    // A 16-pixel icon gives cells of 17 pixels, a 24-pixel one cells of 25; smaller icons count as
    // 16.
    const int cell = std::max(iconSize().width(), 16) + 1;
    look.cellWidth = look.cellHeight = cell;
    return look;
}

CColorPopup* CBCGColorMenuButton::OpenPopup()
{
    // The pop-up deletes itself on closing, which clears the QPointer, so the next call makes a
    // new one; while one is open, it is returned again.
    if (!m_popup) {
        m_popup = new CColorPopup(this);
        m_popup->move(mapToGlobal(rect().bottomLeft()));
        m_popup->show();
    }
    return m_popup;
}

void CBCGColorMenuButton::mousePressEvent(QMouseEvent* event)
{
    // A left press does not reach QToolButton, whose own press and menu handling would compete
    // with the pop-up.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        OpenPopup();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CBCGColorMenuButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // The colour bar under the picture; the alpha is not shown here.
    const QSize icon = iconSize();
    const QRect r = rect();
    // With a 16-pixel icon on a button 24 wide the bar is 16 wide and starts at x = 4.
    const int width = std::min(icon.width(), r.width() - 4);
    const QRect bar(r.left() + (r.width() - width) / 2, r.bottom() - 7, width, 5);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(m_colour < 0 ? QBrush(Qt::NoBrush) : QBrush(ToolbarQColor(m_colour)));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

// The layout is worked out once, here; a later change to the button does not alter a pop-up that
// is already open.
CColorPopup::CColorPopup(CBCGColorMenuButton* owner)
    : QWidget(owner, Qt::Popup)
    , m_owner(owner)
    , m_layout(LayOutColourPopup(owner->PopupLook()))
    , m_slider(owner->GetAlpha())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFixedSize(m_layout.width, m_layout.height);
}

int CColorPopup::CellAt(QPoint p) const
{
    for (size_t i = 0; i < m_layout.cells.size(); ++i)
        if (ToQRect(m_layout.cells[i].rect).contains(p))
            return int(i);
    return -1;
}

bool CColorPopup::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int cell = CellAt(help->pos());
        // Passing the cell's rectangle makes Qt hide the tip when the mouse leaves that cell.
        if (cell >= 0)
            QToolTip::showText(help->globalPos(),
                QString::fromStdString(m_layout.cells[size_t(cell)].Tooltip()), this,
                ToQRect(m_layout.cells[size_t(cell)].rect));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void CColorPopup::PaintTransparency(QPainter& p, const CColorButton& cell) const
{
    const QRect preview = ToQRect(cell.rect).adjusted(3, 3, -3, -3);
    if (preview.width() < 1 || preview.height() < 1)
        return;
    // The colour over a checkerboard of 4-pixel squares, blended by the opacity.
    QImage work(preview.size(), QImage::Format_RGB32);
    const double f = m_slider.opacity();
    const QColor plate = cell.colour < 0 ? QColor(Qt::white) : ToolbarQColor(cell.colour);
    for (int y = 0; y < work.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            // Light and darker squares alternate every 4 pixels. With f = 0.5, pure red over a
            // 0xCC square gives red 229 and green and blue 102.
            const int board = ((y / 4) % 2 == (x / 4) % 2) ? 0xFF : 0xCC;
            auto mix = [&](int c) { return int(board * (1 - f) + c * f); };
            line[x] = qRgb(mix(plate.red()), mix(plate.green()), mix(plate.blue()));
        }
    }
    p.drawImage(preview.topLeft(), work);
    // The slider's mark: at the left for opaque, at the right for clear.
    const int markX = preview.left() + int(preview.width() * (1 - f));
    // Inverts the pixels underneath, so the mark shows on light and dark colours alike. The normal
    // mode must come back afterwards, as the same painter goes on to draw the remaining cells.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(Qt::black);
    p.drawLine(markX, preview.top(), markX, preview.bottom());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CColorPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor window = palette().color(QPalette::Base);
    const QColor shadow = palette().color(QPalette::Dark);
    p.fillRect(rect(), window);
    p.setPen(shadow);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (size_t i = 0; i < m_layout.cells.size(); ++i) {
        const CColorButton& cell = m_layout.cells[i];
        const QRect r = ToQRect(cell.rect);
        // The current cell gets a slightly darker ground and a frame, the one under the mouse only
        // the frame.
        if (cell.current || int(i) == m_hot) {
            p.fillRect(r,
                cell.current
                    ? QColor(window.red() * 95 / 100, window.green() * 95 / 100, window.blue() * 95 / 100)
                    : window);
            p.setPen(shadow);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        switch (cell.kind) {
        case CColorButton::Colour:
            p.setPen(shadow);
            p.setBrush(ToolbarQColor(cell.colour));
            // The outline reaches one pixel further right and down, so -4 there leaves the same
            // 3-pixel border as at the top left.
            p.drawRect(r.adjusted(3, 3, -4, -4));
            break;
        case CColorButton::Transparency:
            PaintTransparency(p, cell);
            break;
        case CColorButton::Dialog:
        case CColorButton::Caption:
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r,
                (cell.kind == CColorButton::Caption ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                QString::fromStdString(cell.text));
            break;
        case CColorButton::Separator:
            break;
        }
    }
}

void CColorPopup::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int hot = CellAt(pos);
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
    // Mouse tracking also delivers moves without a button, which only change the hot cell. A
    // negative transparency index means there is no slider cell to drag.
    if (!(event->buttons() & Qt::LeftButton) || m_layout.transparency < 0)
        return;
    const Rect& r = m_layout.cells[size_t(m_layout.transparency)].rect;
    const bool inside = ToQRect(r).contains(pos);
    if (const auto alpha = m_slider.Move(pos.x(), inside, r.left, r.right - 1)) {
        // Painted at once instead of queued, so the mark follows the drag. The button's stored
        // alpha changes only in ClickCell.
        repaint(ToQRect(r));
        if (m_owner)
            emit m_owner->alphaPicked(*alpha);
    }
}

void CColorPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release of the press that opened the pop-up comes outside it; a
    // press outside closes the pop-up by itself.
    const QPoint pos = event->position().toPoint();
    const int cell = CellAt(pos);
    if (cell >= 0)
        ClickCell(cell);
}

void CColorPopup::ClickCell(int index)
{
    if (index < 0 || size_t(index) >= m_layout.cells.size() || !m_owner) {
        close();
        return;
    }
    const CColorButton cell = m_layout.cells[size_t(index)];
    // A local guarded pointer, so that the button can be checked again after the dialog has run
    // its own event loop.
    QPointer<CBCGColorMenuButton> owner = m_owner;
    switch (cell.kind) {
    case CColorButton::Caption:
    case CColorButton::Separator:
        return;
    case CColorButton::Dialog: {
        // Only hidden, as the pop-up must not cover the dialog; close() follows when the dialog
        // has ended. The slider's alpha is stored first because OpenColorDialog starts from the
        // button's alpha.
        hide();
        owner->SetAlpha(m_slider.alpha());
        const bool ok = owner->OpenColorDialog();
        close();
        if (ok && owner)
            owner->command()->trigger();
        return;
    }
    case CColorButton::Transparency:
    case CColorButton::Colour:
        // Colour and alpha are both stored before the command is triggered, so whatever handles it
        // can read the new values from the button.
        owner->SetColor(cell.colour, true);
        owner->SetAlpha(m_slider.alpha());
        close();
        owner->command()->trigger();
        return;
    }
}

} // namespace kv
