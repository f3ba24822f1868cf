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
class ScreenCastOfferQuery;

class CCapturePage : public QWizardPage {
    Q_OBJECT
public:
    CCapturePage(CaptureSetup& setup, CaptureHost& host, QWidget* parent = nullptr);

    // On a Wayland desktop: what its portal offers. Until it answers the page
    // waits (Next is off); a portal that records no single window turns
    // that mode off with the reason, and a mode that works is chosen.
    void SetScreenCastOffer(ScreenCastOfferQuery* offer);

    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override;
    bool validatePage() override;
    // Return on the page: goes on as Next does, or once the desktop's offer
    // is in when Next waits only for it.
    void ReturnPressed();
    QRadioButton* modeButton(int index) const { return m_modes[index]; }
    QLabel* modeNote(int index) const { return m_notes[index]; }

private:
    void ShowScreenCastOffer();

    CaptureSetup& m_setup;
    CaptureHost& m_host;
    QRadioButton* m_modes[3] = {};
    QLabel* m_notes[3] = {};
    ScreenCastOfferQuery* m_castOffer = nullptr;
    // The mode chosen when Return came while the offer was asked for; -1
    // when no Return waits.
    int m_returnWaits = -1;
};

class CCaptureFinishPage : public QWizardPage {
    Q_OBJECT
public:
    CCaptureFinishPage(CaptureSetup& setup, CaptureHost& host, QWidget* parent = nullptr);

    // On a Wayland desktop: what its portal offers, for the page's notes
    // and Finish's checks.
    void SetScreenCastOffer(ScreenCastOfferQuery* offer);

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
    // Where the desktop keeps the user's choice of what to share: asks it
    // afresh ("Choose another screen...").
    QPushButton* chooseAgainButton() const { return m_chooseAgain; }

private:
    // Picks the faster grabber ("Select a mode automatically...").
    void TestCaptureSpeed();
    // The instruction for the mode, with the portal's notes once known.
    void ShowInstruction();
    // Forgets the desktop's kept choice of what to share; an area is drawn
    // anew over the screen the desktop then shares.
    void ChooseAgain();
    void UpdateChooseAgain();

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
    QPushButton* m_chooseAgain = nullptr;
    ScreenCastOfferQuery* m_castOffer = nullptr;
};

} // namespace kv
