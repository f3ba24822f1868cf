// What the capture engine asks of whoever started the recording (the main
// frame, or a headless recorder in tests). The engine calls these on its
// capture thread; at its end it also posts WM_KV_RECORDDONE to the owner's
// window through the message layer.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class glimpser;

// Posted to the owner's window when the capture thread has finished (saved or
// not); wparam 0, lparam 0.
inline constexpr uint32_t WM_KV_RECORDDONE = 0x799;

class RecordingOwner {
public:
    virtual ~RecordingOwner() = default;

    // A message for the user: a set-up that failed ("init_shot_dx %d error"),
    // an input hook that could not be loaded, a microphone that could not be
    // opened or recorded nothing, a screen that could no longer be read.
    virtual void showCaptureMessage(const std::string& text) = 0;

    // The microphone's recording was written to file (a name inside the
    // project's folder) and covers start to end on the document's clock.
    // Called before the project is saved, so the owner may add the sound to
    // the document then.
    virtual void soundRecorded(glimpser& document, const std::string& file, uint32_t start, uint32_t end) = 0;

    // The document was saved (or, with saved false, could not be; the save
    // showed why). Not called for an abandoned recording.
    virtual void projectSaved(bool saved) { (void)saved; }
};

} // namespace kv
