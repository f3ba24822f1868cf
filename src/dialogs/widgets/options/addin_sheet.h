// The Options sheet: the recording settings that are not chosen per project
// (CAddinDlg), the desktop effects (CCaptureSetDlg, left out for the
// add-in's own options) and how a presentation's slide show is recorded
// (CAddinPowerPointPage). The check boxes for the record tip, sound and the
// slide-show tip write at the click and are put back by Cancel; everything
// else is written by OK. GUI thread only.
#pragma once

#include "capture/capture_engine.h"
#include "dialogs/capture/capture_choices.h"
#include "dialogs/capture/hotkey_keys.h"
#include "dialogs/options/options_values.h"
#include "platform/message_bus.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace kv {

class CCaptureSetDlg;

// The recording page (tab "Kelvaro").
class CAddinDlg : public QWidget {
    Q_OBJECT
public:
    explicit CAddinDlg(QWidget* parent = nullptr);
    ~CAddinDlg() override;
    void OnOK();
    void OnCancel();

    const RecordPageValues& values() const { return m_values; }
    QRadioButton* directButton() const { return m_direct; }
    QRadioButton* gdiButton() const { return m_gdi; }
    QLineEdit* rateText() const { return m_rateText; }
    QSlider* rateSlider() const { return m_slider; }
    QPushButton* hotkeyButton(HotkeyRole role) const
    {
        return role == HotkeyRole::StartStop ? m_startStop : m_pauseResume;
    }
    QCheckBox* recordSoundBox() const { return m_recordSound; }
    QCheckBox* tipBox() const { return m_tips; }
    QPushButton* automaticButton() const { return m_automatic; }
    // On a desktop without hotkeys a note takes the hotkey buttons' place.
    void SetHotkeysAvailable(bool available);
    QLabel* noHotkeysNote() const { return m_noHotkeys; }
    // The page's message window: WM_KV_ADDIN_RAISE posted to it brings the
    // sheet to the top and to the foreground.
    WindowId windowId() const { return m_window; }

    // The grabbers that "Select a mode automatically..." times (the X
    // display's unless set).
    void setCaptureServices(CaptureServices services) { m_captureServices = std::move(services); }

    // Whether the machine has sound devices to record with ("Record sound"
    // stays clear without them); the audio layer's answer unless set.
    // Returns the check it replaces. GUI thread only.
    static std::function<bool()> SetSoundDevicesCheck(std::function<bool()> check);

private:
    static std::function<bool()>& SoundDevicesCheck();
    // "Record sound" wanted or not: without sound devices it is cleared with
    // the program's message; "Setup..." follows it.
    void ApplyRecordSound(bool wanted);
    void ChooseHotkey(HotkeyRole role);
    // Times both grabbers while the page's own status window shows, checks
    // the faster, and warns of freezes. Blocks the GUI thread meanwhile.
    void TestCaptureSpeed();
    void UpdateHotkeyTexts();

    RecordPageValues m_values;
    SoundChoice m_sound;
    QRadioButton* m_direct = nullptr;
    QRadioButton* m_gdi = nullptr;
    QLineEdit* m_rateText = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_startStop = nullptr;
    QPushButton* m_pauseResume = nullptr;
    QLabel* m_noHotkeys = nullptr;
    QCheckBox* m_recordSound = nullptr;
    QPushButton* m_soundSetup = nullptr;
    QCheckBox* m_tips = nullptr;
    QPushButton* m_automatic = nullptr;
    CaptureServices m_captureServices;
    WindowId m_window = 0;
};

// The presentation page (tab "PowerPoint", shown as "Slide shows"): how the
// presentation add-in records a slide show. addinAsked: the add-in opened
// the sheet; otherwise (Kelvo's own options) no add-in can start a show
// here, and the controls are disabled with a tip that says why.
class CAddinPowerPointPage : public QWidget {
    Q_OBJECT
public:
    explicit CAddinPowerPointPage(bool addinAsked, QWidget* parent = nullptr);
    // False, with the message shown, when width or height is not a whole number.
    bool Validate();
    void OnOK();
    void OnCancel();

    QLineEdit* widthEdit() const { return m_width; }
    QLineEdit* heightEdit() const { return m_height; }
    QCheckBox* fullScreenBox() const { return m_fullScreen; }
    QCheckBox* hideMouseBox() const { return m_hideMouse; }
    QRadioButton* showModeButton(int mode) const { return mode == 0 ? m_startWithShow : m_startWithHotkey; }
    QCheckBox* showNoteBox() const { return m_showNote; }
    QLineEdit* folderEdit() const { return m_folder; }
    QPushButton* browseButton() const { return m_browse; }
    QLabel* aboutText() const { return m_about; }

private:
    void Browse();

    PowerPointPageValues m_values;
    QLabel* m_about = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_fullScreen = nullptr;
    QCheckBox* m_hideMouse = nullptr;
    QRadioButton* m_startWithShow = nullptr;
    QRadioButton* m_startWithHotkey = nullptr;
    QCheckBox* m_showNote = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
};

class CAddinSheet : public QDialog {
    Q_OBJECT
public:
    // withoutCapturePage: the add-in's own options (no "Capture Setting"
    // tab). saved runs after OK stored the values (the main frame takes its
    // hotkeys again). With `ppt_mode` 1 the sheet stays on top.
    CAddinSheet(const QString& caption, bool withoutCapturePage, std::function<void()> saved = {},
        QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CAddinDlg* recordPage() const { return m_record; }
    CCaptureSetDlg* capturePage() const { return m_capture; }
    CAddinPowerPointPage* powerPointPage() const { return m_powerPoint; }

    // Stores every page's values as OK does, keeping the sheet open; false,
    // on the page that is wrong, when a value cannot be stored.
    bool Apply();
    QPushButton* applyButton() const { return m_apply; }

    void accept() override;
    void reject() override;

private:
    std::function<void()> m_saved;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_apply = nullptr;
    CAddinDlg* m_record = nullptr;
    CCaptureSetDlg* m_capture = nullptr;
    CAddinPowerPointPage* m_powerPoint = nullptr;
};

// After a grabber test found a DirectX grab slow: the freeze warning, then
// the whole Options sheet, modally over owner, so that the hardware
// acceleration can be lowered; the warning alone when owner is inside an
// Options sheet already.
void WarnOfFreezes(QWidget* owner);

} // namespace kv
