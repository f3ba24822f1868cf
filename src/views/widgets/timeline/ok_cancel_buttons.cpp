/*
 * Makes the button box as a child of the dialog, replaces the two standard captions and routes the
 * box's signals to the dialog's slots.
 */
#include "views/widgets/timeline/ok_cancel_buttons.h"

#include "platform/app_services.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kv {

QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog)
{
    // The dialog is the parent and deletes the box with itself.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslatedQ("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslatedQ("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace kv
