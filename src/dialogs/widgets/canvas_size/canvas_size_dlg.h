// "Canvas Size": grows or shrinks the movie rectangle (the canvas) around
// the recorded area, about the cell of a 3 × 3 anchor grid that stays in
// place. Opening fits the canvas to the recording at once; OK applies the
// change to the document, and a canvas that would cut the recording is
// refused with a message while the dialog stays open. Works on the
// document it is given (borrowed, GUI thread).
#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace kv {

class glimpser;

class CCanvasSizeDlg : public QDialog {
    Q_OBJECT
public:
    CCanvasSizeDlg(glimpser& document, QWidget* parent = nullptr);

    int anchor() const { return m_anchor; }
    void SetAnchor(int anchor);
    int widthChange() const { return m_widthChange; }
    int heightChange() const { return m_heightChange; }
    // The canvas changed on OK (false when both changes were 0).
    bool changed() const { return m_changed; }

    void accept() override;

private:
    class AnchorGrid;
    void onSizeTyped();

    glimpser& m_document;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QLabel* m_widthChangeLabel = nullptr;
    QLabel* m_heightChangeLabel = nullptr;
    AnchorGrid* m_grid = nullptr;
    int m_anchor = 0;
    int m_widthChange = 0;
    int m_heightChange = 0;
    bool m_changed = false;
};

} // namespace kv
