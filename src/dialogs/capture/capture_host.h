// What the new-project wizard fills in and what it asks of the main frame.
// CaptureSetup is the wizard's record of a recording to arm, read by the
// opener after the wizard finished; CaptureHost is the main frame's side that
// the capture pages read and write (hotkeys, rate, record-sound flag), which
// the shell implements and tests fake. GUI thread only.
#pragma once

#include "dialogs/capture/capture_choices.h"
#include "dialogs/capture/hotkey_keys.h"
#include "platform/geom.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

struct CaptureSetup {
    std::string projectName;
    std::string projectFolder;
    int mode = kCaptureNone; // CaptureModeValue
    uint64_t window = 0; // the target window of a window recording
    Rect area; // screen pixels, normalised
    int armed = 0; // set to 1 by Finish
    int recordSound = 0;
};

class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    struct Hotkey {
        int code = 0; // modifier code
        int key = 0; // virtual key
    };
    virtual Hotkey hotkey(HotkeyRole role) const = 0;
    virtual void setHotkey(HotkeyRole role, Hotkey hotkey) = 0;
    virtual int captureRate() const = 0;
    virtual void setCaptureRate(int rate) = 0;
    virtual void setRecordSound(bool on) = 0;
    // The microphone format (the sound dialog's values).
    virtual SoundChoice soundChoice() const = 0;
    virtual void setSoundChoice(const SoundChoice& choice) = 0;
    // Registers both hotkeys; false after it has shown its own message.
    virtual bool RegisterRecordHotkeys() = 0;
    // False when the desktop offers no hotkeys at all: there is nothing to
    // register, and the recording is driven from the frame's own controls.
    virtual bool HotkeysAvailable() { return true; }
    // Shows or hides the main window, so that it does not cover what the
    // user selects.
    virtual void showMainWindow(bool show) = 0;
    // True when the system has sound devices to record with.
    virtual bool HasSoundDevices() = 0;
    // The frame's status window during the grabber speed test.
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void HideStatus() = 0;
    // Asks for the picture of the screen the area tool is drawn over where
    // the desktop gives no screenshot (a Wayland session's screen cast):
    // done gets it later on the GUI thread, or at once; a null image lets
    // the tool take the screenshot itself, unless whyNone says why the
    // desktop gave none (the tool then stays closed and shows that). The GUI
    // stays responsive while the desktop asks the user and the picture comes.
    virtual void ScreenPicture(std::function<void(QImage picture, std::string whyNone)> done)
    {
        done({}, {});
    }
    // Why an area drawn over that picture (in the tool's pixels) cannot be
    // recorded: it leaves the part of the desktop that the desktop shares.
    // Empty when it can.
    virtual std::string AreaProblem(const Rect& /*area*/) const { return {}; }
    // Whether the desktop keeps the user's choice of what it shares (a
    // window, or one screen of several) and shares it again without asking.
    virtual bool ShareChoiceKept(bool /*window*/) const { return false; }
    // Forgets that choice: the desktop asks afresh at the next picture of
    // the screen or recording. False while a picture is under way (the
    // desktop is asking already).
    virtual bool ForgetShareChoice(bool /*window*/) { return false; }
};

} // namespace kv
