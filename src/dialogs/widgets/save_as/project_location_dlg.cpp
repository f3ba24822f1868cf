/*
 * Asks for a project name and a root folder and joins them into the project's folder. ComposePath
 * derives m_path and the shown text from those two inputs, and runs on each change of the name,
 * after browsing and again at OK. accept then checks the name first and the folder second, and a
 * refusal at either puts the focus back in the name edit.
 */
#include "dialogs/widgets/save_as/project_location_dlg.h"

#include "dialogs/new_project/project_folder_rule.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace kv {

CProjectLocationDlg::CProjectLocationDlg(const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    // Rows 0 to 3 of the grid are used here; CSplitDlg puts its boxes in rows 4 and 5.
    m_grid->addWidget(new QLabel(TranslatedQ("Project name"), this), 0, 0, 1, 2);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setMinimumWidth(320);
    m_grid->addWidget(m_name, 1, 0, 1, 2);
    m_grid->addWidget(new QLabel(TranslatedQ("Project directory"), this), 2, 0, 1, 2);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("projectFolder"));
    m_folder->setEnabled(false);
    m_grid->addWidget(m_folder, 3, 0);
    m_browse = new QPushButton(TranslatedQ("&Browse..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_grid->addWidget(m_browse, 3, 1);
    layout->addLayout(m_grid);
    AddOkCancelButtons(*this, *layout);
    connect(m_name, &QLineEdit::textChanged, this, &CProjectLocationDlg::ComposePath);
    connect(m_browse, &QPushButton::clicked, this, &CProjectLocationDlg::Browse);

    const std::string documents = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    m_root = ReadFileNameSetting(setting::default_project_dir, documents);
    // Until a name is typed or a folder browsed for, the path is the root itself.
    m_path = m_root;
    m_folder->setText(QString::fromStdString(ShownName(m_path)));
}

// For a path ending in movies/Trip this gives Trip; a path ending in a separator gives an empty
// string.
std::string CProjectLocationDlg::projectName() const
{
    return std::filesystem::path(m_path).filename().string();
}

// m_path is the real value and the edit shows only its ShownName form, so the path is not read
// back from the edit.
void CProjectLocationDlg::ComposePath()
{
    m_path = ProjectFolderOf(m_root, m_name->text().toStdString());
    m_folder->setText(QString::fromStdString(ShownName(m_path)));
}

void CProjectLocationDlg::Browse()
{
    std::string chosen;
    // If the call returns false or hands back an empty string, the root stays and ComposePath
    // yields the same path again.
    if (BrowseForFolder(chosen, TranslatedQ("Choose project root directory"), this, {}, m_path)
        && !chosen.empty())
        m_root = chosen;
    ComposePath();
}

void CProjectLocationDlg::accept()
{
    ComposePath();
    // Tested before the folder, so that a refused name does not reach CheckProjectFolder.
    const std::string problem = ProjectNameProblem(m_name->text().toStdString());
    if (!problem.empty()) {
        ShowMessageBox(this, problem, MB_OK);
        m_name->setFocus();
        return;
    }
    std::string why;
    switch (CheckProjectFolder(m_path, &why)) {
    case FolderCheck::Free:
        break;
    case FolderCheck::Exists:
        // Any answer but Yes keeps the dialog open. Yes only lets it end with OK; this method
        // itself removes nothing from the folder.
        if (ShowMessageBox(this, "This file name already exists. Do you want to overwrite it?", MB_YESNO)
            != IDYES) {
            m_name->setFocus();
            return;
        }
        break;
    case FolderCheck::Failed:
        // Nothing could be saved there: say why and let the user choose again.
        ShowMessageBox(this, ShownName(m_path) + "\n" + why, MB_OK);
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

CSaveAsDlg::CSaveAsDlg(QWidget* parent)
    : CProjectLocationDlg(TranslatedQ("Save as..."), parent)
{
    setObjectName(QStringLiteral("CSaveAsDlg"));
}

} // namespace kv
