#include "dialogs/widgets/shapes/line_width_combo.h"

#include "dialogs/shapes/shape_dialog_model.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace kv {

namespace {

constexpr int kItemHeight = 16;

// A solid line of the width across the area, 2 pixels in from each side.
void DrawWidthLine(QPainter& painter, const QRect& area, int width, const QColor& colour)
{
    const int y = area.top() + area.height() / 2;
    painter.fillRect(QRect(area.left() + 2, y - width / 2, std::max(0, area.width() - 4), width), colour);
}

class WidthItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        DrawWidthLine(
            *painter, option.rect, index.data(Qt::UserRole).toInt(), selected ? Qt::white : Qt::black);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight };
    }
};

} // namespace

LineWidthCombo::LineWidthCombo(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new WidthItemDelegate(this));
    for (int width = kMinLineWidth; width <= kMaxLineWidth; ++width)
        addItem(QString::number(width), width);
}

void LineWidthCombo::selectWidth(int32_t width)
{
    setCurrentIndex(ClampLineWidth(width) - 1);
}

QSize LineWidthCombo::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo({ 120, 0 });
}

void LineWidthCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        DrawWidthLine(painter, field, currentData().toInt(), isEnabled() ? Qt::black : Qt::gray);
}

} // namespace kv
