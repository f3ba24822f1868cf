// The note that takes the hotkeys' place where they are set (the capture
// finish page, the Options sheet) on a desktop that offers no hotkeys: it
// says so and points to the recording window, and the hotkey buttons are
// disabled, so that nothing there claims a hotkey. GUI thread only.
#pragma once

class QLabel;
class QPushButton;
class QWidget;

namespace kv {

// The note, hidden until ShowHotkeysAvailable shows it; object name "noHotkeys".
QLabel* MakeNoHotkeysNote(QWidget* parent);
void ShowHotkeysAvailable(bool available, QLabel* note, QPushButton* startStop, QPushButton* pauseResume);

} // namespace kv
