// SwayIpc: sway's own command socket (the i3 IPC protocol; its path in
// SWAYSOCK). A message is the magic "i3-ipc", the payload's length and the
// message's type (each a 32-bit number in the machine's byte order), then
// the payload, JSON or a command; sway answers each with a message of the
// same type.
//
// SwayWindowKeeper, over it, keeps a window of ours where we placed it and
// without the focus on sway, which centres every floating window it maps
// (whatever the window asks) and focuses a window when it maps or is
// clicked. Either is used by the GUI thread only and blocks for sway's
// answer (sway answers at once).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

enum class SwayIpcType : uint32_t { RunCommand = 0, GetTree = 4 };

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
    // None, with the reason in why, when nothing listens at `path`.
    static std::unique_ptr<SwayIpc> connect(const std::string& path, std::string* why);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Sends one message and returns sway's answer's payload; none, with the
    // reason in why, when the socket failed or sway answered another type.
    std::optional<std::string> request(SwayIpcType type, std::string_view payload, std::string* why);

private:
    explicit SwayIpc(int fd)
        : m_fd(fd)
    {
    }
    int m_fd = -1;
};

// sway's tree (a GET_TREE answer) as far as the keeper needs it.
struct SwayFocus {
    std::optional<int64_t> window; // our window's container, when sway shows it
    bool windowFocused = false;
    std::optional<int64_t> before; // the window focused before ours on its workspace
};
// Our window: the one of process `pid` titled `title`. The window before
// it is the first other window in its workspace's focus order (followed
// down through split containers).
SwayFocus SwayFocusOf(std::string_view treeJson, int64_t pid, const std::string& title);

class SwayWindowKeeper {
public:
    // The keeper where sway runs (SWAYSOCK set); none elsewhere.
    static std::unique_ptr<SwayWindowKeeper> fromEnvironment();

    enum class Outcome { NotShownYet, Done, NothingToDo, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string what; // what was done, or why it failed
    };
    // Moves our window titled `title` to (x, y) of the desktop and, where
    // it took the focus, hands the focus back to the window that had it.
    Result Place(const std::string& title, int x, int y);
    // Where our window titled `title` has the focus, hands it back.
    Result GiveFocusBack(const std::string& title);

private:
    explicit SwayWindowKeeper(std::string socket)
        : m_socket(std::move(socket))
    {
    }
    Result Run(const std::string& title, const std::string& command);

    std::string m_socket;
};

} // namespace kv
