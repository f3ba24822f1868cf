// "Split movie from current position": where the cut is made (the part
// before the current position or the part from it on leaves the project) and
// what becomes of the cut part (thrown away, or saved as a new project whose
// location the dialog asks for like CSaveAsDlg). GUI thread only.
#pragma once

#include "dialogs/widgets/save_as/project_location_dlg.h"

class QRadioButton;

namespace kv {

class CSplitDlg : public CProjectLocationDlg {
    Q_OBJECT
public:
    // Starts with "Latter" and "Throw away " chosen, the name and
    // "&Browse..." disabled.
    explicit CSplitDlg(QWidget* parent = nullptr);

    // 1 when the part before the current position is cut, 0 for the part
    // from it on.
    int former() const { return m_former; }
    // 1 when the cut part is saved as a new project at path(), 0 when it is
    // thrown away.
    int save_as() const { return m_saveAs; }

    QRadioButton* formerButton() const { return m_formerButton; }
    QRadioButton* latterButton() const { return m_latterButton; }
    QRadioButton* throwAwayButton() const { return m_throwAwayButton; }
    QRadioButton* saveAsButton() const { return m_saveAsButton; }

    // With "Throw away " OK closes at once; with "Save as..." it checks the
    // location first.
    void accept() override;

private:
    void UpdateChoices();

    int m_former = 0;
    int m_saveAs = 0;
    QRadioButton* m_formerButton = nullptr;
    QRadioButton* m_latterButton = nullptr;
    QRadioButton* m_throwAwayButton = nullptr;
    QRadioButton* m_saveAsButton = nullptr;
};

} // namespace kv
