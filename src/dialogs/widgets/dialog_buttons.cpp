/*
 * Appends an OK and Cancel row to a dialog's layout and connects it to the dialog's virtual
 * accept() and reject(), so overrides in derived dialogs run. The dialog owns the row as its
 * parent.
 */
#include "dialogs/widgets/dialog_buttons.h"

#include "platform/app_services.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kv {

void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(TranslatedQ("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TranslatedQ("&Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
}

} // namespace kv
