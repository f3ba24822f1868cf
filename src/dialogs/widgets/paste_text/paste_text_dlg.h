// "Paste text to:": whether text pasted from another program becomes a text
// box (0) or a note (1). The last choice is kept in the profile
// (config/select_paste_text, default 0); a stored value that is neither
// leaves both buttons clear until the user picks one.
#pragma once

#include <QDialog>

class QRadioButton;

namespace kv {

class CPasteTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasteTextDlg(QWidget* parent = nullptr);
    // 0 text box, 1 note; stored on OK.
    int choice() const { return m_choice; }
    void accept() override;

private:
    QRadioButton* m_text = nullptr;
    QRadioButton* m_note = nullptr;
    int m_choice = 0;
};

} // namespace kv
