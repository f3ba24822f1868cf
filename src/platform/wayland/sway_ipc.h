// SwayIpc: sway's own command socket (the i3 IPC protocol; its path in
// SWAYSOCK). A message is the magic "i3-ipc", the payload's length and the
// message's type (each a 32-bit number in the machine's byte order), then
// the payload, JSON or a command; sway answers each with a message of the
// same type.
//
// SwayWindowKeeper, over it, keeps a window of ours where we placed it,
// without the focus and above the other floating windows on sway, which
// centres every floating window it maps (whatever the window asks), focuses
// a window when it maps or is clicked, and raises a floating window it
// focuses. sway answers at once; one that does not is given up: a
// connection's whole exchange (the connect, each request and its answer)
// ends at a deadline set when it connects. The keeper talks to sway on a
// thread of its own, so that the GUI never waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace kv {

class SwayFocusWatcher;

enum class SwayIpcType : uint32_t { RunCommand = 0, Subscribe = 2, GetOutputs = 3, GetTree = 4 };

// The type of an event's message: the event's number with the top bit set.
constexpr uint32_t kSwayWindowEvent = 0x80000003u;

constexpr size_t kSwayIpcHeaderSize = 14;

// A whole message: the header and the payload.
std::string SwayIpcMessage(SwayIpcType type, std::string_view payload);

struct SwayIpcHeader {
    uint32_t length = 0; // of the payload that follows
    uint32_t type = 0;
};
// The header at the start of `bytes` (at least kSwayIpcHeaderSize of them);
// none when they do not start with the magic.
std::optional<SwayIpcHeader> ParseSwayIpcHeader(std::string_view bytes);

// The socket, connected; owns it.
class SwayIpc {
public:
    // How long a connection's whole exchange may take by default.
    static constexpr std::chrono::milliseconds kExchangeLimit { 300 };
    // The longest answer taken: sway's window tree of a very busy desktop
    // is a few megabytes.
    static constexpr uint32_t kLongestAnswer = 16u << 20;

    // None, with the reason in why, when nothing listens at `path` or it
    // does not take the connection before the limit. Every request then
    // fails once `limit` has passed since this call.
    static std::unique_ptr<SwayIpc> connect(
        const std::string& path, std::string* why, std::chrono::milliseconds limit = kExchangeLimit);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Sends one message and returns sway's answer's payload; none, with the
    // reason in why, when the socket failed or sway answered another type.
    std::optional<std::string> request(SwayIpcType type, std::string_view payload, std::string* why);
    // On a connection subscribed to events: waits up to `wait` for the next
    // message and returns its payload and type, read whole within the
    // exchange's limit once it begins. None with an empty why when nothing
    // came; none with the reason when the connection failed or was hung up.
    std::optional<std::string> awaitMessage(std::chrono::milliseconds wait, uint32_t* type, std::string* why);
    // Ends the connection from any thread: a wait under way returns.
    void hangUp();

private:
    SwayIpc(int fd, std::chrono::steady_clock::time_point deadline)
        : m_fd(fd)
        , m_deadline(deadline)
    {
    }
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_deadline;
};

// Whether a RUN_COMMAND answer says that every command succeeded.
bool SwayCommandsSucceeded(std::string_view answer);

// sway's tree (a GET_TREE answer) as far as the keeper needs it.
struct SwayFocus {
    std::optional<int64_t> window; // our window's container, when sway shows it
    bool windowFocused = false;
    std::optional<int64_t> before; // the window focused before ours on its workspace
    bool floating = false; // ours floats
    int x = 0, y = 0; // where ours lies, desktop pixels
    // A floating window of its workspace stacks above ours and overlaps it.
    bool covered = false;
    // The window before ours floats (or lies in a floating container) and
    // overlaps ours: given the focus back, sway raises it over ours.
    bool beforeOverlaps = false;
};
// Our window: the one of process `pid` titled `title`. The window before
// it is the first other window in its workspace's focus order (followed
// down through split containers).
// Where `lastOther` (another program's window that had the focus last) is
// still in the tree, it is the window before ours, wherever it lies.
SwayFocus SwayFocusOf(std::string_view treeJson, int64_t pid, const std::string& title,
    std::optional<int64_t> lastOther = std::nullopt);

// The command list that keeps our window: hands the focus back where ours
// has it, raises ours where a floating window covers it or would once it
// has the focus back, and moves ours to `moveTo` (desktop pixels) where
// given. Empty when there is nothing to do.
std::string SwayKeeperCommands(const SwayFocus& focus, std::optional<std::pair<int, int>> moveTo);

class SwayWindowKeeper {
public:
    // What the keeper does where our window has the focus: hands it back
    // (a window that works beside another program), or leaves it (one the
    // user works in).
    enum class Focus { HandBack, Leave };
    // The keeper where sway runs (SWAYSOCK set); none elsewhere. It hands
    // the focus back to the window the process's SwayFocusWatcher saw last.
    static std::unique_ptr<SwayWindowKeeper> fromEnvironment(Focus focus = Focus::HandBack);
    // The keeper of the sway at `socket`; `watcher`, where given, outlives it.
    explicit SwayWindowKeeper(
        std::string socket, Focus focus = Focus::HandBack, const SwayFocusWatcher* watcher = nullptr);
    // Waits for the exchange under way (at most its limit).
    ~SwayWindowKeeper();
    SwayWindowKeeper(const SwayWindowKeeper&) = delete;
    SwayWindowKeeper& operator=(const SwayWindowKeeper&) = delete;

    enum class Outcome { NotShownYet, Done, NothingToDo, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string what; // what was done, or why it failed
    };
    using Done = std::function<void(Result)>;
    // How often and how long Place asks again while sway does not show
    // the window yet.
    static constexpr std::chrono::milliseconds kPlaceRetry { 50 };
    static constexpr int kPlaceTries = 100;

    // Moves our window titled `title` to (x, y) of the desktop and keeps it
    // as Keep does; where sway does not show it yet, asks again a while.
    // Both ask sway on the keeper's thread, one at a time: a request made
    // while another is under way waits, replacing any of its kind that
    // waited, and done gets the result on that thread.
    void Place(const std::string& title, int x, int y, Done done);
    // Where our window titled `title` has the focus, hands it back to the
    // window that had it; where another floating window covers ours, or
    // would once it has the focus back, raises ours above it, where it is
    // (SwayKeeperCommands).
    void Keep(const std::string& title, Done done);

    // The same on the calling thread, bounded by SwayIpc::kExchangeLimit.
    Result PlaceNow(const std::string& title, int x, int y);
    Result KeepNow(const std::string& title);

private:
    Result Run(const std::string& title, std::optional<std::pair<int, int>> moveTo);
    void Ask(std::function<void()>& slot, std::function<void()> job);

    std::string m_socket;
    Focus m_focusRule;
    const SwayFocusWatcher* m_watcher = nullptr;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::function<void()> m_place, m_focus; // the requests waiting
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace kv
