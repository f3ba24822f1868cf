// The reminders a slide-show recording shows before it starts (when
// `ppt_show_note` is 1): CAddinMsgDlg for a recording the user starts with
// the hotkey (it names the hotkeys), CAddinMsgDlg2 for one that starts as
// soon as the show runs. Both are modeless, stay on top, write
// `ppt_show_note` at once when "Show tip again." is clicked, and delete
// themselves when closed; whoever showed one goes on from its finished
// signal (OK and Cancel alike). GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;

namespace kv {

class CAddinMsgDlgBase : public QDialog {
    Q_OBJECT
public:
    QCheckBox* showAgainBox() const { return m_showAgain; }

protected:
    CAddinMsgDlgBase(const QString& caption, QWidget* owner);
    // Adds the check box and OK below the dialog's own rows.
    void finishLayout();

private:
    QCheckBox* m_showAgain = nullptr;
};

class CAddinMsgDlg : public CAddinMsgDlgBase {
    Q_OBJECT
public:
    // The texts of the start/stop and pause/resume hotkeys.
    CAddinMsgDlg(const std::string& startStop, const std::string& pauseResume, QWidget* owner = nullptr);
};

class CAddinMsgDlg2 : public CAddinMsgDlgBase {
    Q_OBJECT
public:
    explicit CAddinMsgDlg2(QWidget* owner = nullptr);
};

} // namespace kv
