// The boxes of a shown window's controls, for support/layout_faults.h: every
// visible control, nested as the window nests them. Only boxes laid out by
// the window's own code are opened (those with a layout, and stacked pages);
// a spin box's or combo box's inner parts are Qt's business. A label or a
// check box needs the room its text takes; a push button its text's width.
// Header only: the test programs that include it link Qt Widgets.
#pragma once

#include "support/layout_faults.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace kvtest {

inline QSize NeededForText(QWidget& w)
{
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return {};
        if (label->wordWrap())
            return QSize(0, label->heightForWidth(label->width()));
        return label->sizeHint();
    }
    if (qobject_cast<QCheckBox*>(&w) || qobject_cast<QRadioButton*>(&w))
        return static_cast<QAbstractButton&>(w).text().isEmpty() ? QSize() : QSize(w.sizeHint().width(), 0);
    if (auto* button = qobject_cast<QPushButton*>(&w)) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty())
            return {};
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return QSize(button->fontMetrics().horizontalAdvance(text) + icon + 4, 0);
    }
    return {};
}

inline bool OpensForLayoutCheck(QWidget& w)
{
    if (qobject_cast<QAbstractScrollArea*>(&w) || qobject_cast<QAbstractButton*>(&w))
        return false;
    return w.layout() || qobject_cast<QStackedWidget*>(&w) || qobject_cast<QTabWidget*>(&w);
}

inline void AddLayoutBoxes(QWidget& holder, int holderIndex, std::vector<LayoutBox>& boxes)
{
    for (QObject* o : holder.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A size grip sits over the corner by design.
        if (!w || w->isWindow() || !w->isVisible() || qobject_cast<QSizeGrip*>(w))
            continue;
        const QString name
            = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        const std::string shown = text.isEmpty() ? "" : " \"" + text.left(40).toStdString() + "\"";
        boxes.push_back({ name.toStdString() + shown, holderIndex, w->geometry(), NeededForText(*w) });
        if (OpensForLayoutCheck(*w))
            AddLayoutBoxes(*w, static_cast<int>(boxes.size()) - 1, boxes);
    }
}

// The faults of a shown window's layout (see LayoutFaults).
inline std::vector<std::string> WidgetLayoutFaults(QWidget& window)
{
    std::vector<LayoutBox> boxes;
    AddLayoutBoxes(window, -1, boxes);
    return LayoutFaults(window.size(), boxes);
}

} // namespace kvtest
