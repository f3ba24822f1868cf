// SwayFocusWatcher: natively on sway, the window of another program that
// had the focus last, wherever it lies, so that a window of ours that took
// the focus can give it back to that one. sway's tree alone cannot say:
// each workspace keeps its own focus order. sway tells the watcher of every
// change of focus (its window events) on a connection and a thread of the
// watcher's own; the GUI never waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kv {

class SwayIpc;

// The window that gained the focus, from a window event's payload (sway's
// JSON), where it is not a window of process `pid`; none for other events.
std::optional<int64_t> SwayFocusedWindowOf(std::string_view eventJson, int64_t pid);

class SwayFocusWatcher {
public:
    // The process's watcher, started by the first call where sway runs
    // (SWAYSOCK set); none elsewhere. It lives until the process ends.
    static SwayFocusWatcher* ofProcess();
    // Watches the sway at `socket` for windows of processes other than `pid`.
    SwayFocusWatcher(std::string socket, int64_t pid);
    // Hangs up and waits for the thread, which goes at once.
    ~SwayFocusWatcher();
    SwayFocusWatcher(const SwayFocusWatcher&) = delete;
    SwayFocusWatcher& operator=(const SwayFocusWatcher&) = delete;

    // The last other program's window sway focused since the watcher began.
    std::optional<int64_t> lastOtherWindow() const;

private:
    void Watch(std::string socket, int64_t pid);

    std::atomic<int64_t> m_last { -1 };
    std::mutex m_lock;
    bool m_ending = false;
    SwayIpc* m_ipc = nullptr; // the thread's, while it is connected
    std::thread m_thread;
};

} // namespace kv
