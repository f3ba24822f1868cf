// The capture pages of the new-project wizard: the choice of capture mode
// (CCapturePage) and the capture set-up with the selection tool, hotkeys,
// sound and rate (CCaptureFinishPage). Both read and write the wizard's
// CaptureSetup and the main frame's settings through CaptureHost. GUI thread
// only.
#pragma once

#include "dialogs/capture/capture_host.h"
#include "platform/screen_windows.h"

#include <QWizardPage>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kv {

class CCaptureButton;
class RecordControls;

class CCapturePage : public QWizardPage {
    Q_OBJECT
public:
    CCapturePage(CaptureSetup& setup, CaptureHost& host, QWidget* parent = nullptr);

    void initializePage() override;
    bool validatePage() override;
    QRadioButton* modeButton(int index) const { return m_modes[index]; }

private:
    CaptureSetup& m_setup;
    CaptureHost& m_host;
    QRadioButton* m_modes[3] = {};
};

class CCaptureFinishPage : public QWizardPage {
    Q_OBJECT
public:
    CCaptureFinishPage(CaptureSetup& setup, CaptureHost& host, QWidget* parent = nullptr);

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;

    // The selection tool's results.
    void SetInfoTexts(const QString& a, const QString& b, const QString& c);
    void SetTargetWindow(ScreenWindowId window) { m_window = window; }
    void SetArea(const Rect& area) { m_area = area; }
    void UpdateHotkeyTexts();
    void LoadRecordSound();

    CCaptureButton* tool() const { return m_tool; }
    QPushButton* hotkeyButton(HotkeyRole role) const;
    QCheckBox* recordSoundBox() const;
    QPushButton* soundSetupButton() const;
    QLineEdit* rateBox() const;
    QSlider* rateSlider() const;
    QLabel* infoLabel(int index) const { return m_info[index]; }
    QLabel* instruction() const { return m_instruction; }
    // Shown instead of working hotkey buttons on a desktop without hotkeys.
    QLabel* noHotkeysNote() const { return m_noHotkeys; }

private:
    // Picks the faster grabber ("Select a mode automatically...").
    void TestCaptureSpeed();

    CaptureSetup& m_setup;
    CaptureHost& m_host;
    ScreenWindowId m_window = 0;
    Rect m_area;
    QLabel* m_instruction = nullptr;
    QLabel* m_toolLabel = nullptr;
    CCaptureButton* m_tool = nullptr;
    QLabel* m_info[3] = {};
    RecordControls* m_controls = nullptr;
    QButtonGroup* m_grabbers = nullptr;
    QLabel* m_noHotkeys = nullptr;
};

} // namespace kv
