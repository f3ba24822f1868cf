// The "Sound" dialog: sample size, sample rate and source of the microphone
// recording. It edits a SoundChoice; the caller stores it.
#pragma once

#include "dialogs/capture/capture_choices.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace kv {

class CSoundSetDlg : public QDialog {
    Q_OBJECT
public:
    CSoundSetDlg(const SoundChoice& choice, QWidget* parent = nullptr);

    // The caller's format until OK, then the dialog's.
    const SoundChoice& choice() const { return m_choice; }
    void accept() override;

    QRadioButton* rateButton(int index) const { return m_rates[index]; }
    QCheckBox* sourceBox(int index) const { return m_sources[index]; }

private:
    void ClickSource(int index);

    SoundChoice m_choice;
    SoundSourceBoxes m_boxes;
    QRadioButton* m_bits8 = nullptr;
    QRadioButton* m_bits16 = nullptr;
    QRadioButton* m_rates[4] = {};
    QCheckBox* m_sources[3] = {};
};

} // namespace kv
