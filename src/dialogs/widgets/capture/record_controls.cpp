/*
 * Builds the recording settings rows in a grid supplied by the caller and moves their values
 * between the widgets, the host and the profile. The constructor only creates and wires the
 * widgets, so UpdateHotkeyTexts, LoadRecordSound and ShowRate have to be called to fill them.
 * Hotkeys and the sound format go to the host as soon as their dialogs are accepted, while the
 * rate stays in the number box until a caller reads it with rate().
 */
#include "dialogs/widgets/capture/record_controls.h"

#include "dialogs/widgets/capture/hotkey_edit.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace kv {

RecordControls::RecordControls(CaptureHost& host, QWidget* owner, QGridLayout* keys, int row)
    : QObject(owner)
    , m_host(host)
    , m_owner(owner)
{
    keys->addWidget(new QLabel(TranslatedQ("Start / Stop"), owner), row, 0);
    m_startKey = new QPushButton(owner);
    m_startKey->setObjectName(QStringLiteral("startKey"));
    keys->addWidget(m_startKey, row, 1);
    keys->addWidget(new QLabel(TranslatedQ("Pause / Resume"), owner), row + 1, 0);
    m_pauseKey = new QPushButton(owner);
    m_pauseKey->setObjectName(QStringLiteral("pauseKey"));
    KeepUntranslated(m_startKey);
    KeepUntranslated(m_pauseKey);
    keys->addWidget(m_pauseKey, row + 1, 1);
    connect(m_startKey, &QPushButton::clicked, this, [this] { ChooseHotkey(HotkeyRole::StartStop); });
    connect(m_pauseKey, &QPushButton::clicked, this, [this] { ChooseHotkey(HotkeyRole::PauseResume); });
    m_recordSound = new QCheckBox(TranslatedQ("Record sound"), owner);
    m_soundSetup = new QPushButton(TranslatedQ("&Setup..."), owner);
    keys->addWidget(m_recordSound, row + 2, 0);
    keys->addWidget(m_soundSetup, row + 2, 1);
    // The clicked signal comes from the user only, so the setChecked calls in LoadRecordSound and
    // ApplyRecordSound do not write the profile. The box is read again after ApplyRecordSound
    // because that may have cleared it: a click to on without a sound device stores 0.
    connect(m_recordSound, &QCheckBox::clicked, this, [this](bool on) {
        ApplyRecordSound(on);
        WriteSetting(setting::record_sound, m_recordSound->isChecked() ? 1 : 0);
    });
    connect(m_soundSetup, &QPushButton::clicked, this, [this] {
        CSoundSetDlg dialog(m_host.soundChoice(), m_owner);
        if (dialog.exec() == QDialog::Accepted)
            m_host.setSoundChoice(dialog.choice());
    });
    keys->addWidget(new QLabel(TranslatedQ("Capture times per sec"), owner), row + 3, 0);
    m_rateText = new QLineEdit(owner);
    m_rateText->setObjectName(QStringLiteral("rate"));
    m_rateText->setReadOnly(true);
    m_rateText->setMaximumWidth(60);
    keys->addWidget(m_rateText, row + 3, 1);
    m_rateSlider = new QSlider(Qt::Horizontal, owner);
    m_rateSlider->setObjectName(QStringLiteral("rateSlider"));
    m_rateSlider->setRange(kRateSliderMin, kRateSliderMax);
    m_rateSlider->setPageStep(1);
    keys->addWidget(m_rateSlider, row + 4, 0, 1, 2);
    // The rate follows the slider when the pointer lets it go (and on keys).
    connect(m_rateSlider, &QSlider::sliderReleased, this,
        [this] { m_rateText->setText(QString::number(m_rateSlider->value())); });
    // Qt emits actionTriggered before the slider's value has changed, so the text is read from a
    // queued call, by which time the new value is in place. During a drag nothing is posted and
    // the text waits for sliderReleased.
    connect(m_rateSlider, &QSlider::actionTriggered, this, [this](int) {
        if (!m_rateSlider->isSliderDown())
            QMetaObject::invokeMethod(
                this, [this] { m_rateText->setText(QString::number(m_rateSlider->value())); },
                Qt::QueuedConnection);
    });
}

void RecordControls::UpdateHotkeyTexts()
{
    for (HotkeyRole role : { HotkeyRole::StartStop, HotkeyRole::PauseResume }) {
        CaptureHost::Hotkey hotkey = m_host.hotkey(role);
        // RepairedHotkeyText may change code and key in place; the copy taken before it shows
        // whether it did, so that the host is written to only after a repair.
        const CaptureHost::Hotkey stored = hotkey;
        const std::string text = RepairedHotkeyText(role, hotkey.code, hotkey.key);
        if (hotkey.code != stored.code || hotkey.key != stored.key)
            m_host.setHotkey(role, hotkey);
        hotkeyButton(role)->setText(QString::fromStdString(text));
    }
}

void RecordControls::LoadRecordSound()
{
    m_recordSound->setChecked(ReadSetting(setting::record_sound) != 0);
    ApplyRecordSound(m_recordSound->isChecked());
}

void RecordControls::ShowRate(int rate)
{
    // Setting the value by code emits neither sliderReleased nor actionTriggered, so the number
    // keeps a rate the slider cannot show: one above kRateSliderMax leaves the slider at its end
    // and the text at the full rate.
    m_rateSlider->setValue(std::clamp(rate, kRateSliderMin, kRateSliderMax));
    m_rateText->setText(QString::number(rate));
}

std::optional<int> RecordControls::rate() const
{
    bool ok = false;
    const int rate = m_rateText->text().toInt(&ok);
    return ok ? std::optional<int>(rate) : std::nullopt;
}

bool RecordControls::recordSound() const
{
    return m_recordSound->isChecked();
}

// Enables the setup button only for a wish that can be met. Without a device it clears the box
// again and says so, which means that callers must read the box afterwards instead of relying on
// the argument.
void RecordControls::ApplyRecordSound(bool wanted)
{
    if (!wanted) {
        m_soundSetup->setEnabled(false);
        return;
    }
    if (m_host.HasSoundDevices()) {
        m_soundSetup->setEnabled(true);
        return;
    }
    m_recordSound->setChecked(false);
    ShowMessageBox(m_owner, "No found sound in device", MB_OK);
}

void RecordControls::ChooseHotkey(HotkeyRole role)
{
    const char* prompt = role == HotkeyRole::StartStop
        ? "Press the key combination that will start and stop video capture"
        : "Press the key combination that will pause and resume video capture";
    const CaptureHost::Hotkey current = m_host.hotkey(role);
    CSelectHotkeyDlg dialog(TranslatedQ(prompt), current.key, FlagsFromModifierCode(current.code), m_owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog works with flags and the host with modifier codes, hence the conversion in both
    // directions. The texts are then rebuilt from what the host holds, not from the dialog.
    m_host.setHotkey(role, { ModifierCodeFromFlags(dialog.flags()), dialog.key() });
    UpdateHotkeyTexts();
}

} // namespace kv
