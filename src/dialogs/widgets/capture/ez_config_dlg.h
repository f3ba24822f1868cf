// CEzConfigDlg: "EZ Config", the compact recorder's settings: how the panel
// behaves while recording (`ezmode`), the capture mode (`capture_mode`),
// and the recording's hotkeys, sound and rate as on the capture finish
// page. OK stores the two profile values, hands the sound flag and the rate
// to the main frame and registers the hotkeys again. GUI thread only.
#pragma once

#include "dialogs/capture/capture_host.h"

#include <QDialog>

class QRadioButton;

namespace kv {

class RecordControls;

class CEzConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEzConfigDlg(CaptureHost& host, QWidget* parent = nullptr);

    QRadioButton* ezModeButton(int index) const { return m_ezModes[index]; }
    QRadioButton* captureModeButton(int index) const { return m_captureModes[index]; }
    RecordControls& controls() const { return *m_controls; }

    void accept() override;

private:
    CaptureHost& m_host;
    QRadioButton* m_ezModes[3] = {};
    QRadioButton* m_captureModes[3] = {};
    RecordControls* m_controls = nullptr;
};

} // namespace kv
