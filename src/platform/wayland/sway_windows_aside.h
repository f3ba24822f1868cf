// SwayWindowsAside: natively on sway, this program's windows taken off the
// screen for a moment, so that a picture of the screen shows what lies
// under them, and put back. A Wayland window cannot hide itself without its
// toolkit learning of it (a modal dialog's loop would end): sway moves each
// of them to a workspace of their own that no output shows, and back to
// its own workspace, a floating one to its place, the focused one focused
// again. sway is asked on a thread of the object's own, so the GUI never
// waits for it; each exchange ends at SwayIpc's limit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kv {

// The workspace the windows wait on; no output shows it.
inline constexpr std::string_view kSwayAsideWorkspace = "kelvo-aside";

// The two command lists for the windows of process `pid` in sway's tree (a
// GET_TREE answer): the one that takes them to `aside`, and the one that
// brings them back. Both empty where sway shows none of them.
struct SwayAsideCommands {
    std::string takeAside;
    std::string putBack;
};
SwayAsideCommands SwayAsideCommandsOf(std::string_view treeJson, int64_t pid, std::string_view aside);

class SwayWindowsAside {
public:
    // Where sway runs (SWAYSOCK set); none elsewhere.
    static std::unique_ptr<SwayWindowsAside> fromEnvironment();
    explicit SwayWindowsAside(std::string socket);
    // Puts the windows back if they are aside, and waits for that (at most
    // the exchange's limit).
    ~SwayWindowsAside();
    SwayWindowsAside(const SwayWindowsAside&) = delete;
    SwayWindowsAside& operator=(const SwayWindowsAside&) = delete;

    // Takes this process's windows aside; `done` gets, on the object's
    // thread, whether sway took them (an empty text) or why not.
    void TakeAside(std::function<void(std::string whyNot)> done);
    // Brings back what TakeAside took; nothing when nothing is aside.
    // `done` gets, on the object's thread, why sway did not, or an empty
    // text.
    void PutBack(std::function<void(std::string whyNot)> done = {});

private:
    void Post(std::function<void()> job);

    std::string m_socket;
    std::string m_putBack; // the worker's own
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace kv
