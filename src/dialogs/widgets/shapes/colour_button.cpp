#include "dialogs/widgets/shapes/colour_button.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionButton>

namespace kv {

QColor ToQColor(uint32_t colour, int alpha)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), alpha);
}

uint32_t FromQColor(const QColor& colour)
{
    return uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
}

ColourButton::ColourButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void ColourButton::setColour(uint32_t colour)
{
    m_colour = colour & 0x00FFFFFF;
    update();
}

QSize ColourButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int h = std::max(23, metrics.height() + 10);
    // The swatch takes the button's height, then a gap, the text and a margin.
    return { h - 2 + metrics.horizontalAdvance(text().remove(QLatin1Char('&'))) + 8, h };
}

void ColourButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = {};
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const QRect r = rect();
    const int h = r.height();
    const QString label = text().remove(QLatin1Char('&'));
    if (!isEnabled()) {
        const QRect textArea(r.left() + 4, r.top() + 4, r.width() - 6, h - 6);
        painter.setPen(Qt::white);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(textArea.translated(-1, -1), Qt::AlignLeft | Qt::AlignVCenter, label);
        return;
    }
    const QRect swatch(QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + h - 6, r.bottom() - 3));
    painter.setPen(Qt::black);
    painter.setBrush(ToQColor(m_colour));
    painter.drawRect(swatch);
    painter.setPen(Qt::black);
    // The text keeps a small gap from the swatch.
    painter.drawText(QRect(r.left() + h - 2, r.top() + 3, r.width() - (h - 2), h - 6),
        Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace kv
