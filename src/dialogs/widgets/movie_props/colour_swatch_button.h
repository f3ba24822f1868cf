// A push button that shows a colour in a square at its left, before its
// text; a disabled one shows no colour. Clicking it opens the colour
// dialog; the chosen colour replaces the shown one.
#pragma once

#include "platform/geom.h"

#include <QPushButton>

namespace kv {

class ColourSwatchButton : public QPushButton {
    Q_OBJECT
public:
    ColourSwatchButton(const QString& text, Colour colour, QWidget* parent = nullptr);

    Colour colour() const { return m_colour; }
    void setColour(Colour colour);

signals:
    void colourChosen(Colour colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
};

} // namespace kv
