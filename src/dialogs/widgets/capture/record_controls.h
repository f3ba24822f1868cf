// RecordControls: the recording's own settings as the capture finish page
// and the compact recorder's configuration both show them: the start/stop
// and pause/resume hotkey buttons, "Record sound" with its "&Setup..."
// button, and the capture rate with its slider. They read and write the
// main frame's settings through CaptureHost; "Record sound" is also written
// to the profile at each click. GUI thread only.
#pragma once

#include "dialogs/capture/capture_host.h"

#include <QObject>

#include <optional>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace kv {

class RecordControls : public QObject {
    Q_OBJECT
public:
    // Makes the controls as children of `owner` in `layout` (two columns,
    // five rows from `row`).
    RecordControls(CaptureHost& host, QWidget* owner, QGridLayout* layout, int row);

    // The hotkeys' texts, repaired (and the repair handed to the frame) when
    // a stored code or key is not one of the table's.
    void UpdateHotkeyTexts();
    // "Record sound" as stored; without sound devices it stays clear.
    void LoadRecordSound();
    // Shows a rate: the slider within its range, the number as it is.
    void ShowRate(int rate);
    // The rate shown; none when the number box is empty.
    std::optional<int> rate() const;
    bool recordSound() const;

    QPushButton* hotkeyButton(HotkeyRole role) const
    {
        return role == HotkeyRole::StartStop ? m_startKey : m_pauseKey;
    }
    QCheckBox* recordSoundBox() const { return m_recordSound; }
    QPushButton* soundSetupButton() const { return m_soundSetup; }
    QLineEdit* rateBox() const { return m_rateText; }
    QSlider* rateSlider() const { return m_rateSlider; }

private:
    void ChooseHotkey(HotkeyRole role);
    void ApplyRecordSound(bool wanted);

    CaptureHost& m_host;
    QWidget* m_owner;
    QPushButton* m_startKey = nullptr;
    QPushButton* m_pauseKey = nullptr;
    QCheckBox* m_recordSound = nullptr;
    QPushButton* m_soundSetup = nullptr;
    QLineEdit* m_rateText = nullptr;
    QSlider* m_rateSlider = nullptr;
};

} // namespace kv
