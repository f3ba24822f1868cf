// The "Select Hot Key" dialog and its key-recording edit: the edit shows the
// combination last pressed in it, for keys of the hotkey table only; Enter
// and Esc are passed on to the dialog, which they confirm and cancel.
#pragma once

#include "dialogs/capture/hotkey_keys.h"

#include <QDialog>
#include <QLineEdit>

class QLabel;

namespace kv {

class CHotkeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHotkeyEdit(QWidget* parent = nullptr);

    int key() const { return m_key; }
    const HotkeyFlags& flags() const { return m_flags; }
    void SetHotkey(int key, const HotkeyFlags& flags);
    void UpdateText();

protected:
    // Tab and keys that would be shortcuts elsewhere are recorded here too.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_key = 0;
    HotkeyFlags m_flags;
};

class CSelectHotkeyDlg : public QDialog {
    Q_OBJECT
public:
    // prompt: the text above the edit (translated by the caller).
    CSelectHotkeyDlg(const QString& prompt, int key, const HotkeyFlags& flags, QWidget* parent = nullptr);

    // The caller's values until OK, then the edit's.
    int key() const { return m_key; }
    const HotkeyFlags& flags() const { return m_flags; }
    CHotkeyEdit* edit() const { return m_edit; }

    void accept() override;

protected:
    // Enter confirms and Esc cancels, whatever the edit holds.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_key;
    HotkeyFlags m_flags;
    CHotkeyEdit* m_edit;
};

} // namespace kv
