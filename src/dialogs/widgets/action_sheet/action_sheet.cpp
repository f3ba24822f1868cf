/*
 * Wraps the event page in a dialog with two buttons: Finish lets the page complete its work and
 * then accepts, while Cancel rejects without calling the page.
 */
#include "dialogs/widgets/action_sheet/action_sheet.h"

#include "dialogs/widgets/action_sheet/button_page_event.h"
#include "platform/app_services.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

CActionSheet::CActionSheet(SAction& action, const glimpser* document, QWidget* parent)
    : QDialog(parent)
    , m_page(new CButtonPageEvent(action, document, false, this))
{
    setObjectName(QStringLiteral("actionSheet"));
    setWindowTitle(TranslatedQ("Event"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* finish = buttons->addButton(TranslatedQ("Finish"), QDialogButtonBox::AcceptRole);
    finish->setObjectName(QStringLiteral("finish"));
    buttons->addButton(TranslatedQ("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Must run before accept(), so that the page has finished by the time exec() returns to
        // RunActionSheet.
        m_page->OnWizardFinish();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page, 1);
    layout->addWidget(buttons);
    resize(520, 400);
}

bool RunActionSheet(QWidget* parent, SAction& action, const glimpser* document)
{
    CActionSheet sheet(action, document, parent);
    // Closing the window or pressing Escape rejects the dialog as well, so both give false.
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kv
