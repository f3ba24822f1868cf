// Recording a slide show that the presentation add-in runs: the add-in
// starts the program with its begin and end requests and the two processes
// then talk only through profile values. This file holds the GUI-free
// parts: the project's folder and name, the capture rectangle the add-in
// stored, what the start does by the stored settings, and the handshake in
// which the program says it is ready and waits for the add-in's rectangle.
#pragma once

#include "platform/geom.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace kv {

struct SlideShowProject {
    std::string name; // "PPT<n>"
    std::filesystem::path folder; // base / name, created
};

// Creates the base folder (an existing one is fine) and in it the first
// project folder "PPT0", "PPT1", ... that does not exist yet. None, with the
// reason in why, when the base folder is unusable or no free name is found
// among the first 10000.
std::optional<SlideShowProject> CreateSlideShowProject(const std::filesystem::path& base, std::string& why);

// The folder under which slide-show projects go: `ppt_dir` (default the
// documents folder) / "PowerPoint".
std::filesystem::path SlideShowBaseFolder();

// The capture rectangle the add-in stored: the whole screen when
// `ppt_fullscreen` is set, else `ppt_left`, `ppt_top`, `ppt_width`,
// `ppt_height` (screen pixels).
Rect SlideShowRect(Size screen);

// What the start does, by `ppt_showmode` and `ppt_show_note`.
struct SlideShowStart {
    enum Note { NoNote, HotkeyNote, StartNote };
    // The reminder to show first: HotkeyNote (press the hotkey to start) for
    // a show mode other than 0, StartNote (the show starts on OK) for show
    // mode 0; NoNote when `ppt_show_note` is not 1. The handshake follows
    // when the note closes, or at once without one.
    Note note = NoNote;
    // Show mode 0: the recording starts as soon as the handshake is over;
    // else it waits for the start/stop hotkey.
    bool startAtOnce = false;
};
SlideShowStart PlanSlideShowStart(int showMode, int showNote);

// The handshake: writes `ppt_record` = 0 and then `ppt_run` = 1, and then
// reads `ppt_record` (picking up other processes' writes) every interval
// until it is 1 or maxPolls reads were made. It never blocks: the reads run
// from a timer of the calling thread's event loop, and done is called there
// once, with true when the add-in answered. Destroying the handshake stops
// it without calling done.
class SlideShowHandshake {
public:
    SlideShowHandshake(std::function<void(bool answered)> done, int intervalMs = 50, int maxPolls = 2000);
    ~SlideShowHandshake();
    SlideShowHandshake(const SlideShowHandshake&) = delete;
    SlideShowHandshake& operator=(const SlideShowHandshake&) = delete;

    void start();
    bool running() const;

private:
    void poll();

    std::function<void(bool)> m_done;
    int m_maxPolls;
    int m_polls = 0;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace kv
