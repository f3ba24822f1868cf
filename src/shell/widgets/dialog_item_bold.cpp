/*
 * Changes the weight on a copy of the dialog's font, so the dialog itself keeps its look.
 */
#include "shell/widgets/dialog_item_bold.h"

#include <QWidget>

namespace kv {

void SetDialogItemBold(QWidget* dialog, QWidget* control)
{
    if (!dialog || !control)
        return;
    QFont font = dialog->font();
    font.setWeight(QFont::Bold);
    control->setFont(font);
}

} // namespace kv
