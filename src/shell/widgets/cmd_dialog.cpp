/*
 * Stacks an edit line over a list in a window of 360 by 240, connects neither to a handler, and
 * translates the window once its title is set.
 */
#include "shell/widgets/cmd_dialog.h"

#include "shell/widgets/translate_widgets.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kv {

CCmdDialog::CCmdDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CCmdDialog"));
    setWindowTitle(QStringLiteral("Console"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLineEdit(this));
    layout->addWidget(new QListWidget(this));
    resize(360, 240);
    TranslateWindow(this);
}

} // namespace kv
