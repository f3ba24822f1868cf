// LineWidthCombo: the drop-down list of line widths 1 to 6 of the object
// dialogs. Each item shows a line of its width (white on the highlight
// colour when selected) and carries its width as item data; items are 16
// pixels high. GUI thread only.
#pragma once

#include <QComboBox>

#include <cstdint>

namespace kv {

class LineWidthCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LineWidthCombo(QWidget* parent = nullptr);

    // Selects the item of the width (1..6).
    void selectWidth(int32_t width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
