/*
 * Copies the stored choices into radio buttons when the dialog is built and writes them back only
 * in accept(), so Cancel leaves both profile values alone. In each group of three, a button's
 * position is the number stored for it. The sound, rate and hotkey controls belong to
 * RecordControls; this dialog fills them at the start and passes the sound flag and rate to the
 * host on OK.
 */
#include "dialogs/widgets/capture/ez_config_dlg.h"

#include "dialogs/widgets/capture/hotkeys_note.h"
#include "dialogs/widgets/capture/record_controls.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Checks the button of a stored index; any other value leaves all clear.
void checkStored(QRadioButton* const (&buttons)[3], int stored)
{
    // A stored 1 checks the second button; the test also keeps a value such as -1 or 7 from
    // indexing outside the array.
    if (stored >= 0 && stored < 3)
        buttons[stored]->setChecked(true);
}

// The reverse of checkStored: -1 means that no button is checked, which accept() takes as nothing
// to store.
int checkedIndex(QRadioButton* const (&buttons)[3])
{
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

} // namespace

CEzConfigDlg::CEzConfigDlg(CaptureHost& host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("CEzConfigDlg"));
    setWindowTitle(TranslatedQ("EZ Config"));
    auto* layout = new QVBoxLayout(this);
    // Each group gets a box and a button group of its own, so that a choice in one does not clear
    // the choice in the other.
    auto addGroup = [this, layout](QRadioButton*(&buttons)[3], const char* const(&texts)[3]) {
        auto* box = new QGroupBox(this);
        auto* boxLayout = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QRadioButton(TranslatedQ(texts[i]), box);
            group->addButton(buttons[i], i);
            boxLayout->addWidget(buttons[i]);
        }
        layout->addWidget(box);
    };
    // The order of these texts, and of modeTexts below, is the meaning of the stored numbers:
    // ezmode 2 hides the interface and capture_mode 0 is a single window. Reordering them would
    // change what existing profiles say.
    const char* const ezTexts[3] = { "leave EZ interface opened while recording",
        "iconize EZ interface window to the task bar while recording", "hide EZ interface while recording" };
    const char* const modeTexts[3]
        = { "Capture a single window", "Capture an area of the screen", "Capture full screen" };
    addGroup(m_ezModes, ezTexts);
    addGroup(m_captureModes, modeTexts);
    checkStored(m_ezModes, ReadSetting(setting::ezmode));
    checkStored(m_captureModes, ReadSetting(setting::capture_mode));

    auto* grid = new QGridLayout;
    m_controls = new RecordControls(m_host, this, grid, 0);
    layout->addLayout(grid);
    m_noHotkeys = MakeNoHotkeysNote(this);
    layout->addWidget(m_noHotkeys);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TranslatedQ("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslatedQ("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEzConfigDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEzConfigDlg::reject);
    layout->addWidget(buttons);

    // The hotkey texts are filled in even where hotkeys are unavailable; the call after them then
    // disables both buttons and shows the note. It needs the controls and the note to exist
    // already.
    m_controls->LoadRecordSound();
    m_controls->ShowRate(m_host.captureRate());
    m_controls->UpdateHotkeyTexts();
    ShowHotkeysAvailable(m_host.HotkeysAvailable(), m_noHotkeys,
        m_controls->hotkeyButton(HotkeyRole::StartStop), m_controls->hotkeyButton(HotkeyRole::PauseResume));
}

void CEzConfigDlg::accept()
{
    // A choice left clear stores nothing rather than a value no button has.
    if (const int ez = checkedIndex(m_ezModes); ez >= 0)
        WriteSetting(setting::ezmode, ez);
    if (const int mode = checkedIndex(m_captureModes); mode >= 0)
        WriteSetting(setting::capture_mode, mode);
    // The sound flag is handed over on every OK, but a rate without a value leaves the host's rate
    // as it was.
    m_host.setRecordSound(m_controls->recordSound());
    if (const std::optional<int> rate = m_controls->rate())
        m_host.setCaptureRate(*rate);
    // A refused hotkey has shown its own message; the settings stay.
    if (m_host.HotkeysAvailable())
        m_host.RegisterRecordHotkeys();
    // Closes the dialog as accepted whatever the registration above led to, since its outcome is
    // not looked at here.
    QDialog::accept();
}

} // namespace kv
