/*
 * Asks for a group's name and keeps the answer in m_name. SetName fills the edit before the dialog
 * is shown; OK goes through accept, which stores the text and closes the dialog only when the
 * library lacks that name.
 */
#include "shell/widgets/group_library/group_name_dlg.h"

#include "platform/app_services.h"
#include "shell/group_library.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

// Until SetMessage replaces it, a refusal opens the main message box with this dialog as its
// owner.
CEduDlg4::CEduDlg4(const GroupLibrary* library, QWidget* parent)
    : QDialog(parent)
    , m_library(library)
    , m_message([this](const std::string& text) { CMainFrame::RunMainMessageBox(this, text, MB_OK); })
{
    setWindowTitle("Name the Group");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Name the Group", this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("name");
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEduDlg4::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEduDlg4::reject);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    TranslateWindow(this);
}

void CEduDlg4::SetName(const std::string& name)
{
    m_name = name;
    m_edit->setText(QString::fromStdString(name));
    m_edit->selectAll();
}

void CEduDlg4::accept()
{
    // Stored before the check, so a refused name stays in name() even if the user then cancels;
    // name() is the answer only after OK closed the dialog.
    m_name = m_edit->text().toStdString();
    if (m_library && m_library->HasName(m_name)) {
        m_message("The name already exist, please enter a new name.");
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace kv
