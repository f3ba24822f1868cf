// CColorTableDlg ("Color Table"): the current palette as 16 × 16 swatches.
// A built-in table replaces the whole palette; a click on a swatch selects
// it and the colour dialog then edits that entry; Load and Save read and
// write the 768-byte .act form. Every change acts on the current palette at
// once, so OK and Cancel both only close the dialog. GUI thread only.
#pragma once

#include <QDialog>
#include <QRect>

#include <functional>

class QComboBox;

namespace kv {

// The swatch grid: 16 columns of cells of side (area width − 2) / 16 from
// (area left + 1, area top + 1).
struct SwatchGrid {
    QRect area;
    int cell() const { return (area.width() - 2) / 16; }
    QRect cellRect(int index) const;
    // The first swatch whose cell holds the point, or kNone.
    int hit(QPoint p) const;
    static constexpr int kNone = 257;
};

class CColorTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CColorTableDlg(QWidget* parent = nullptr);

    // The colour chooser of a swatch (a QColorDialog unless replaced); an
    // invalid colour means cancelled.
    std::function<QColor(QWidget* parent, QColor start)> chooseColour;
    // The file choosers of Load and Save; an empty name means cancelled.
    std::function<QString(QWidget* parent)> chooseLoadFile;
    std::function<QString(QWidget* parent)> chooseSaveFile;

    int selection() const { return m_selection; }
    const SwatchGrid& grid() const { return m_grid; }

    void OnTableChange(int index);
    void OnLoad();
    void OnSave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SwatchGrid m_grid;
    int m_selection = SwatchGrid::kNone;
    QComboBox* m_table = nullptr;
    QWidget* m_area = nullptr; // where the swatches go
};

} // namespace kv
