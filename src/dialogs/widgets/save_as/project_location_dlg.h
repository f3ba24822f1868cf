// The dialogs that ask where a new project goes: a name typed into an edit,
// a root folder chosen with "&Browse...", and the project folder they make
// (root + name) shown in a disabled edit. CSaveAsDlg asks only that;
// CSplitDlg (split_dlg.h) also asks which part of the movie to cut and what
// to do with it. GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kv {

class CProjectLocationDlg : public QDialog {
    Q_OBJECT
public:
    // After OK: the full folder of the new project.
    const std::string& path() const { return m_path; }
    // The root folder chosen last (at first `default_project_dir`, else the
    // documents folder).
    const std::string& root() const { return m_root; }
    // The project's name: the last part of path.
    std::string projectName() const;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* folderEdit() const { return m_folder; }
    QPushButton* browseButton() const { return m_browse; }

    // OK: an empty or unusable name keeps the dialog open with a message; a
    // folder that exists already is used only after the user said Yes; one
    // that cannot be made keeps the dialog open with the reason.
    void accept() override;

protected:
    CProjectLocationDlg(const QString& caption, QWidget* parent);
    // The grid the controls sit in, for a subclass's own rows (from row 3).
    QGridLayout* grid() const { return m_grid; }
    // Ends the dialog with OK without checking anything.
    void acceptUnchecked() { QDialog::accept(); }

private:
    void ComposePath();
    void Browse();

    std::string m_path;
    std::string m_root;
    QGridLayout* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
};

// "Save as...": where the project is saved under a new name.
class CSaveAsDlg : public CProjectLocationDlg {
    Q_OBJECT
public:
    explicit CSaveAsDlg(QWidget* parent = nullptr);
};

} // namespace kv
