/*
 * Lets the user type a new canvas size and pick the anchor cell, and previews with arrows which
 * way each side moves. The dialog holds the anchor and the two size changes; the grid keeps no
 * copy and reads them from the dialog whenever it paints, so whatever alters them must call update
 * on the grid. Apart from the fitting done on opening, the document is changed only in accept.
 */
#include "dialogs/widgets/canvas_size/canvas_size_dlg.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "views/canvas/canvas_size.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

constexpr int kCell = 24;
constexpr int kArrow = 20;

// Arrow picture i (0 up-left, 1 up, 2 up-right, 3 left, 4 right, 5 down-left,
// 6 down, 7 down-right) drawn into a 20 × 20 square.
void DrawArrow(QPainter& p, QPoint topLeft, int picture)
{
    // Steps in x and y for each picture number; y grows downwards, so up is -1.
    static const QPointF directions[8]
        = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } };
    QPointF d = directions[picture];
    // Brought to length 1, so that diagonal arrows are as long as straight ones. Up-right (1, -1)
    // becomes about (0.71, -0.71), and its tip lies about 5 pixels right of and above the centre,
    // which is 7 along the diagonal.
    d /= std::hypot(d.x(), d.y());
    const QPointF centre(topLeft.x() + kArrow / 2.0, topLeft.y() + kArrow / 2.0);
    const QPointF tip = centre + d * 7.0;
    const QPointF tail = centre - d * 7.0;
    // The direction turned by a quarter: up (0, -1) gives (1, 0). It spreads the two back corners
    // of the head 4 pixels to either side of the shaft.
    const QPointF normal(-d.y(), d.x());
    // The pen and the antialiasing must not leak into the bevels of the cells painted after this
    // one with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // The shaft ends 3 pixels short of the tip, inside the 6 pixel long head; drawn to the end,
    // its 2 pixel wide stroke would blunt the point.
    p.drawLine(tail, tip - d * 3.0);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - d * 6.0 + normal * 4.0);
    head.lineTo(tip - d * 6.0 - normal * 4.0);
    head.closeSubpath();
    p.fillPath(head, Qt::black);
    p.restore();
}

} // namespace

// The 3 × 3 grid of anchor cells: the anchor pushed in, the other cells
// showing where the canvas grows or shrinks.
class CCanvasSizeDlg::AnchorGrid : public QWidget {
public:
    explicit AnchorGrid(CCanvasSizeDlg& dialog)
        : QWidget(&dialog)
        , m_dialog(dialog)
    {
        setObjectName("anchorGrid");
        setFixedSize(3 * kCell, 3 * kCell);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        // A release can come from outside the grid, as the widget keeps the mouse while the button
        // is down. Without the check a point at x = -5 would divide to column 0 and count as a
        // hit. Inside, x = 50, y = 30 gives row 1, column 2 and so cell 5.
        if (event->button() == Qt::LeftButton && rect().contains(p))
            m_dialog.SetAnchor(p.y() / kCell * 3 + p.x() / kCell);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int cell = 0; cell < 9; ++cell) {
            const QRect r((cell % 3) * kCell, (cell / 3) * kCell, kCell, kCell);
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = r;
            option.state |= cell == m_dialog.anchor() ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
            if (cell == m_dialog.anchor())
                continue;
            const int picture = CanvasArrowPicture(
                m_dialog.anchor(), cell, m_dialog.widthChange(), m_dialog.heightChange());
            // 9 stands for no arrow and would lie outside the eight directions of DrawArrow. The
            // offset of 2 centres the 20 pixel arrow in the 24 pixel cell.
            if (picture != 9)
                DrawArrow(p, r.topLeft() + QPoint(2, 2), picture);
        }
    }

private:
    CCanvasSizeDlg& m_dialog;
};

CCanvasSizeDlg::CCanvasSizeDlg(glimpser& document, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
{
    setWindowTitle(TranslatedQ("Canvas Size"));
    // This writes to the document before the user has confirmed anything, and cancelling does not
    // put the former rectangle back. It has to come first, because the sizes shown and the later
    // changes are all taken from the fitted canvas.
    m_document.canvas_rect = FitCanvas(m_document.canvas_rect, m_document.capture_rect);
    const int w = std::abs(m_document.canvas_rect.width());
    const int h = std::abs(m_document.canvas_rect.height());

    auto* layout = new QVBoxLayout(this);
    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(TranslatedQ("Current size:"), this), 0, 0, 1, 3);
    sizes->addWidget(new QLabel(TranslatedQ("Width:"), this), 1, 0);
    auto* currentWidth = new QLabel(QString::number(w), this);
    currentWidth->setObjectName("currentWidth");
    KeepUntranslated(currentWidth);
    sizes->addWidget(currentWidth, 1, 1);
    sizes->addWidget(new QLabel(TranslatedQ("Height:"), this), 2, 0);
    auto* currentHeight = new QLabel(QString::number(h), this);
    currentHeight->setObjectName("currentHeight");
    KeepUntranslated(currentHeight);
    sizes->addWidget(currentHeight, 2, 1);

    sizes->addWidget(new QLabel(TranslatedQ("New size:"), this), 3, 0, 1, 3);
    sizes->addWidget(new QLabel(TranslatedQ("Width:"), this), 4, 0);
    m_width = new QSpinBox(this);
    m_width->setObjectName("newWidth");
    m_width->setRange(0, 4800);
    m_width->setValue(w);
    sizes->addWidget(m_width, 4, 1);
    m_widthChangeLabel = new QLabel(QString::fromStdString(CanvasChangeText(0)), this);
    m_widthChangeLabel->setObjectName("widthChange");
    KeepUntranslated(m_widthChangeLabel);
    sizes->addWidget(m_widthChangeLabel, 4, 2);
    sizes->addWidget(new QLabel(TranslatedQ("Height:"), this), 5, 0);
    m_height = new QSpinBox(this);
    m_height->setObjectName("newHeight");
    m_height->setRange(0, 4800);
    m_height->setValue(h);
    sizes->addWidget(m_height, 5, 1);
    m_heightChangeLabel = new QLabel(QString::fromStdString(CanvasChangeText(0)), this);
    m_heightChangeLabel->setObjectName("heightChange");
    KeepUntranslated(m_heightChangeLabel);
    sizes->addWidget(m_heightChangeLabel, 5, 2);
    layout->addLayout(sizes);

    auto* anchorRow = new QHBoxLayout;
    anchorRow->addWidget(new QLabel(TranslatedQ("Anchor:"), this));
    m_grid = new AnchorGrid(*this);
    anchorRow->addWidget(m_grid);
    anchorRow->addStretch(1);
    layout->addLayout(anchorRow);
    AddOkCancelButtons(*this, *layout);

    // Connected last, so that filling the boxes above does not count as typing: both changes stay
    // 0 until the user edits a size, and onSizeTyped finds the labels and the grid already made.
    connect(m_width, &QSpinBox::valueChanged, this, [this] { onSizeTyped(); });
    connect(m_height, &QSpinBox::valueChanged, this, [this] { onSizeTyped(); });
}

void CCanvasSizeDlg::SetAnchor(int anchor)
{
    // Cells are numbered row by row, 0 at the top left, 4 in the middle and 8 at the bottom right.
    // Other numbers leave the anchor as it was.
    if (anchor < 0 || anchor > 8)
        return;
    m_anchor = anchor;
    m_grid->update();
}

void CCanvasSizeDlg::onSizeTyped()
{
    // Measured from the document's canvas each time, not added up. With a canvas 640 wide, typing
    // 800 gives 160, and typing 640 again gives 0.
    m_widthChange = m_width->value() - m_document.canvas_rect.width();
    m_heightChange = m_height->value() - m_document.canvas_rect.height();
    m_widthChangeLabel->setText(QString::fromStdString(CanvasChangeText(m_widthChange)));
    m_heightChangeLabel->setText(QString::fromStdString(CanvasChangeText(m_heightChange)));
    m_grid->update();
}

void CCanvasSizeDlg::accept()
{
    // With both changes 0 the document is left alone and the dialog simply closes, even if another
    // anchor was picked. A refused size returns before QDialog::accept, so the user can correct
    // it, and m_changed is set only once the change has been applied.
    if (m_widthChange != 0 || m_heightChange != 0) {
        if (!ApplyCanvasSize(m_document, m_anchor, m_widthChange, m_heightChange)) {
            ShowMessageBox(this, CanvasTooSmallMessage(), MB_OK | 0x30); // exclamation icon
            return;
        }
        m_changed = true;
    }
    QDialog::accept();
}

} // namespace kv
