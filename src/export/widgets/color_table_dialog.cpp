/*
 * Shows and edits the current 256-colour palette, which is held behind the act_palette functions;
 * the dialog keeps only the selected index and reads the colours anew for each paint and each
 * edit. Resizing copies the place holder's rectangle into the grid, and painting and hit testing
 * both work from that copy. A mouse press sets the selection, and the release opens the colour
 * chooser for it and writes the result back.
 */
#include "export/widgets/color_table_dialog.h"

#include "core/imaging/act_palette.h"
#include "export/widgets/ui_text.h"
#include "platform/shown_name.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

// Cells run row by row, and the 1 added each way is the margin. With an area 290 pixels wide a
// cell is 18, so index 17 (column 1, row 1) starts 19 pixels right of and below the area's corner.
QRect SwatchGrid::cellRect(int index) const
{
    const int s = cell();
    return { area.left() + (index % 16) * s + 1, area.top() + (index / 16) * s + 1, s, s };
}

// A point on the margin is inside the area but in no cell, so it also gives kNone. kNone lies
// above the last index, 255, which is why the dialog tests a selection with "< 256" before it
// indexes the palette.
int SwatchGrid::hit(QPoint p) const
{
    if (!area.contains(p))
        return kNone;
    for (int i = 0; i < 256; ++i)
        if (cellRect(i).contains(p))
            return i;
    return kNone;
}

CColorTableDlg::CColorTableDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Color Table"));
    chooseColour = [](QWidget* p, QColor start) { return QColorDialog::getColor(start, p); };
    const QString filter = TranslatedQ("Color Table (*.act)") + ";;" + TranslatedQ("All Files (*)");
    chooseLoadFile
        = [filter](QWidget* p) { return QFileDialog::getOpenFileName(p, QString(), QString(), filter); };
    chooseSaveFile = [filter](QWidget* p) {
        QString name = QFileDialog::getSaveFileName(p, QString(), QString(), filter);
        if (!name.isEmpty() && !name.contains('.'))
            name += ".act";
        return name;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(TranslatedQ("Table"), this));
    m_table = new QComboBox(this);
    m_table->setObjectName("table");
    m_table->addItem(TranslatedQ("System (Windows)"));
    m_table->addItem(TranslatedQ("System (Mac OS)"));
    top->addWidget(m_table);
    top->addStretch();
    layout->addLayout(top);
    // The swatch area: 16 cells of 18 pixels and a pixel each side. The
    // dialog paints the swatches over this empty place holder.
    m_area = new QWidget(this);
    m_area->setFixedSize(16 * 18 + 2, 16 * 18 + 2);
    // Mouse events go past the place holder to the dialog, which tests them against the grid in
    // its own coordinates.
    m_area->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_area);
    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(TranslatedQ("&Load..."), this);
    auto* save = new QPushButton(TranslatedQ("&Save..."), this);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* box = new QDialogButtonBox(this);
    box->addButton(TranslatedQ("&OK"), QDialogButtonBox::AcceptRole);
    box->addButton(TranslatedQ("&Cancel"), QDialogButtonBox::RejectRole);
    buttons->addWidget(box);
    layout->addLayout(buttons);

    // The activated signal comes from a user's choice only, and also when the entry already shown
    // is chosen again. Picking the same table once more therefore brings it back after swatches
    // were edited.
    connect(m_table, &QComboBox::activated, this, &CColorTableDlg::OnTableChange);
    connect(load, &QPushButton::clicked, this, &CColorTableDlg::OnLoad);
    connect(save, &QPushButton::clicked, this, &CColorTableDlg::OnSave);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CColorTableDlg::OnTableChange(int index)
{
    act_palette_select(index == 1 ? "mac" : "windows");
    update();
}

void CColorTableDlg::OnLoad()
{
    const QString name = chooseLoadFile(this);
    if (name.isEmpty())
        return;
    if (!act_palette_load(name.toStdString()))
        appServices().ShowMainMessageBox(
            WithValue(Translated("The file %s could not be read."), ShownName(name.toStdString())), MB_OK);
    update();
}

void CColorTableDlg::OnSave()
{
    const QString name = chooseSaveFile(this);
    if (!name.isEmpty() && !act_palette_save(name.toStdString()))
        appServices().ShowMainMessageBox(
            WithValue(Translated("The file %s could not be written."), ShownName(name.toStdString())), MB_OK);
}

// The place holder is a direct child, so its geometry is already in the dialog's coordinates, the
// ones paintEvent and the mouse handlers use.
void CColorTableDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_grid.area = m_area->geometry();
}

void CColorTableDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    const ActPalette palette = act_palette_current();
    // The palette holds three bytes an entry, red, green, blue: entry 5 starts at byte 15.
    for (int i = 0; i < 256; ++i)
        p.fillRect(m_grid.cellRect(i),
            QColor(palette[size_t(i) * 3], palette[size_t(i) * 3 + 1], palette[size_t(i) * 3 + 2]));
    if (m_selection < 256) {
        const size_t i = size_t(m_selection) * 3;
        // The outline takes the inverse of the swatch's colour (200 becomes 55).
        p.setPen(QColor(255 - palette[i], 255 - palette[i + 1], 255 - palette[i + 2]));
        const QRect r = m_grid.cellRect(m_selection).adjusted(1, 1, -1, -1);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // hence the second adjustment. In an 18-pixel cell the outline covers 16 by 16 pixels and
        // leaves one pixel of the swatch around it.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void CColorTableDlg::mousePressEvent(QMouseEvent* event)
{
    // A press beside the swatches stores kNone, which clears the selection and keeps the release
    // from opening the chooser.
    const int hit = m_grid.hit(event->position().toPoint());
    if (hit != m_selection) {
        m_selection = hit;
        update(m_grid.area);
    }
    QDialog::mousePressEvent(event);
}

// Works on the swatch the press selected, not on the one under the pointer now, so dragging away
// before the release still edits the pressed swatch.
void CColorTableDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_selection < 256) {
        const ActPalette palette = act_palette_current();
        const size_t i = size_t(m_selection) * 3;
        const QColor chosen = chooseColour(this, QColor(palette[i], palette[i + 1], palette[i + 2]));
        if (chosen.isValid()) {
            act_palette_set_entry(
                m_selection, uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
            update(m_grid.area);
        }
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace kv
