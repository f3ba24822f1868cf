/*
 * Records a key combination and hands it to the caller on OK. A key reaches CHotkeyEdit::event()
 * first, which claims shortcuts and Tab before Qt uses them; keyPressEvent() then turns the Qt key
 * into a virtual key with flags and shows it. Enter and Esc are left to the dialog around the
 * edit. The dialog keeps its own copy of the combination and replaces it with the edit's only in
 * accept().
 */
#include "dialogs/widgets/capture/hotkey_edit.h"

#include "platform/app_services.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Return and the keypad's Enter are separate keys in Qt, so both are listed.
bool ClosesTheDialog(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

CHotkeyEdit::CHotkeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Key presses are still passed on to QLineEdit after recording; read-only keeps it from
    // inserting their characters into the shown combination.
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setObjectName(QStringLiteral("hotkeyEdit"));
}

// Takes the key as given, without the table check that a key press has to pass.
void CHotkeyEdit::SetHotkey(int key, const HotkeyFlags& flags)
{
    m_key = key;
    m_flags = flags;
    UpdateText();
}

void CHotkeyEdit::UpdateText()
{
    setText(QString::fromStdString(HotkeyEditText(m_flags, m_key)));
}

bool CHotkeyEdit::event(QEvent* event)
{
    // Qt asks with this event before it triggers a shortcut; accepting it makes the key arrive as
    // an ordinary press, which is then recorded.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!ClosesTheDialog(key) && HotkeyKeyNameOf(VirtualKeyOfQtKey(key->key()))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget would use these to move the focus, so they go straight to the recording.
        // Shift+Tab arrives as Backtab.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CHotkeyEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc answer the dialog and are never a hotkey.
    if (ClosesTheDialog(event)) {
        // An ignored press travels on to the parent widget, which is how the dialog's
        // keyPressEvent() gets it.
        event->ignore();
        return;
    }
    // A key without a virtual key or a name in the table changes nothing, so the last good
    // combination stays. The flags are in the order Ctrl, Alt, Shift: Ctrl+Shift with a listed key
    // gives { true, false, true }.
    const int vk = VirtualKeyOfQtKey(event->key());
    if (vk != 0 && HotkeyKeyNameOf(vk)) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        m_key = vk;
        m_flags = { mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::AltModifier),
            mods.testFlag(Qt::ShiftModifier) };
        UpdateText();
    }
    QLineEdit::keyPressEvent(event);
}

CSelectHotkeyDlg::CSelectHotkeyDlg(const QString& prompt, int key, const HotkeyFlags& flags, QWidget* parent)
    : QDialog(parent)
    , m_key(key)
    , m_flags(flags)
{
    setWindowTitle(TranslatedQ("Select Hot Key"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_edit = new CHotkeyEdit(this);
    m_edit->SetHotkey(key, flags);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslatedQ("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslatedQ("Cancel"));
    // Keys typed into the edit are the hotkey, never the dialog's buttons.
    for (QAbstractButton* button : buttons->buttons())
        button->setFocusPolicy(Qt::NoFocus);
    // accept() is virtual, so the OK button also runs the override below that takes over the
    // edit's values.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

void CSelectHotkeyDlg::keyPressEvent(QKeyEvent* event)
{
    // The buttons never take the focus, so no button is the default one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

// The values are copied before the base class closes the dialog, so they are ready for whoever
// handles accepted(). A rejected dialog keeps the caller's.
void CSelectHotkeyDlg::accept()
{
    m_key = m_edit->key();
    m_flags = m_edit->flags();
    QDialog::accept();
}

} // namespace kv
