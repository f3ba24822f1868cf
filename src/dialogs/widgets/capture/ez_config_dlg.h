// CEzConfigDlg: "EZ Config", the compact recorder's settings: how the panel
// behaves while recording (`ezmode`), the capture mode (`capture_mode`),
// and the recording's hotkeys, sound and rate as on the capture finish
// page. On a desktop without hotkeys the page's note stands in for them and
// their buttons are disabled, as on the finish page. OK stores the two
// profile values, hands the sound flag and the rate to the main frame and
// registers the hotkeys again where the desktop offers them. GUI thread only.
#pragma once

#include "dialogs/capture/capture_host.h"

#include <QDialog>

class QLabel;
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
    QLabel* noHotkeysNote() const { return m_noHotkeys; }

    void accept() override;

private:
    CaptureHost& m_host;
    QRadioButton* m_ezModes[3] = {};
    QRadioButton* m_captureModes[3] = {};
    RecordControls* m_controls = nullptr;
    QLabel* m_noHotkeys = nullptr;
};

} // namespace kv
