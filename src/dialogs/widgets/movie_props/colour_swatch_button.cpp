/*
 * Draws the button in two stages, the style's empty button and then the colour square and text
 * over it, and lets a click change the colour through the colour dialog. colourChosen is emitted
 * only for a choice made there, so calling setColour from code sends no signal.
 */
#include "dialogs/widgets/movie_props/colour_swatch_button.h"

#include "dialogs/widgets/text/text_widget_helpers.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kv {

ColourSwatchButton::ColourSwatchButton(const QString& text, Colour colour, QWidget* parent)
    : QPushButton(text, parent)
    , m_colour(colour)
{
    setMinimumWidth(fontMetrics().horizontalAdvance(text) + 48);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen
            = QColorDialog::getColor(qColourOf(m_colour.value), this, this->text().remove('&'));
        // A cancelled dialog returns an invalid colour, and the old one stays.
        if (chosen.isValid()) {
            setColour(Colour { bgrOf(chosen) });
            emit colourChosen(m_colour);
        }
    });
}

void ColourSwatchButton::setColour(Colour colour)
{
    m_colour = colour;
    update();
}

void ColourSwatchButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Cleared so that the style does not draw the text as well; it is drawn below, beside the
    // square.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const int h = height();
    // At height 30 this is 21 wide and 24 high and ends at x = 23, so the text starts at 29. The
    // lower bound of 1 keeps the size positive on a very low button.
    const QRect swatch(3, 3, std::max(h - 9, 1), std::max(h - 6, 1));
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setBrush(qColourOf(m_colour.value));
        painter.drawRect(swatch);
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(swatch.right() + 6, 0, width() - swatch.right() - 8, h),
        Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace kv
