// What the capture engine tells whoever started the recording (the main
// frame, or a headless recorder in tests).
//
// Threads: a recording on its own thread never waits for its owner. Texts for
// the user and the save's outcome are queued and announced by posting to the
// owner's window: WM_KV_CAPTUREMESSAGE while it runs, WM_KV_RECORDDONE as the
// capture thread's last act. The owner's window answers the first with
// CaptureEngine::deliverReports() and the second with CaptureEngine::wait()
// (which joins an ending thread and delivers what is left); both call
// showCaptureMessage and projectSaved on the owner's thread. When the engine's
// steps run on the caller's thread (the speed test, tests) they are called
// there at once.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class glimpser;

// Posted to the owner's window when the capture thread has finished; wparam 1
// when the project was saved, else 0; lparam 0.
inline constexpr uint32_t WM_KV_RECORDDONE = 0x799;
// Posted to the owner's window when a recording has texts for the user
// waiting; wparam 0, lparam 0.
inline constexpr uint32_t WM_KV_CAPTUREMESSAGE = 0x79A;
// Posted to the owner's window when the recording's screen gave its first
// picture and frames are being taken; wparam 0, lparam 0.
inline constexpr uint32_t WM_KV_CAPTURESTARTED = 0x79C;

class RecordingOwner {
public:
    virtual ~RecordingOwner() = default;

    // A message for the user: a set-up that failed ("init_shot_dx %d error"),
    // an input hook that could not be loaded, a microphone that could not be
    // opened or recorded nothing, a screen that could no longer be read, a
    // project that could not be saved. On the owner's thread.
    virtual void showCaptureMessage(const std::string& text) = 0;

    // The microphone's recording was written to file (a name inside the
    // project's folder) and covers start to end on the document's clock.
    // Called on the capture thread before the project is saved, so the owner
    // may add the sound to the document then; it must not wait for the GUI
    // thread (message boxes asked for meanwhile reach showCaptureMessage).
    virtual void soundRecorded(glimpser& document, const std::string& file, uint32_t start, uint32_t end) = 0;

    // The document was saved (or, with saved false, could not be: the reason
    // was shown first, through showCaptureMessage when the recording ran on
    // its own thread; the document still holds the recording so that it can
    // be saved elsewhere). Not called for an abandoned recording. On the
    // owner's thread.
    virtual void projectSaved(bool saved) { (void)saved; }
};

} // namespace kv
