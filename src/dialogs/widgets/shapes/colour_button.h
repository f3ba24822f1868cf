// ColourButton: a push button that shows a colour swatch before its text, the
// colour buttons of the object dialogs. The colour (0x00BBGGRR) is the
// button's own value; a disabled button shows its text embossed and no
// swatch. GUI thread only.
#pragma once

#include <QPushButton>

#include <cstdint>

namespace kv {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(const QString& text, QWidget* parent = nullptr);

    uint32_t colour() const { return m_colour; }
    // Sets the colour and repaints the swatch.
    void setColour(uint32_t colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_colour = 0;
};

// 0x00BBGGRR with an alpha as a QColor, and back.
QColor ToQColor(uint32_t colour, int alpha = 255);
uint32_t FromQColor(const QColor& colour);

} // namespace kv
