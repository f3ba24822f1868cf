// One registered instance per user and profile, and the hand-over of a
// second start's request to it.
//
// The registered instance listens on a local socket named after the user and
// the profile file, and stores its process id and main-frame window id as the
// 8-byte `application` value `one`. A second start finds it through `one`,
// connects, checks that the instance answering is the one `one` names, and
// sends one of the three requests; the instance posts it to its main frame.
//
// Wire form, all numbers little-endian: on connecting the instance sends its
// 8-byte id (process id, window id, 32 bits each); the starter sends the
// request (hand_over_request.h: the message number, and the open request's
// path); the instance answers 1 byte, 1 when it posted the message to its
// frame and 0 when it refused it. Only the three request numbers, and an open
// request with a path that reads well, are accepted.
//
// The add-in's options sheet (a start with -ppAddinConfig, which has no main
// frame and never registers) listens the same way on a socket of its own
// beside the instance's, and takes only the add-in's raise request.
#pragma once

#include "dialogs/options/options_values.h"
#include "platform/message_bus.h"
#include "shell/shell_messages.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

namespace kv {

// The requests a second start hands over (the frame's message numbers).
namespace instance {
inline constexpr uint32_t kOpenFile = WM_KV_OPENFILE; // the path travels with it
inline constexpr uint32_t kEndSlideShow = WM_KV_ENDSLIDESHOW;
inline constexpr uint32_t kBeginSlideShow = WM_KV_BEGINSLIDESHOW;
// To the add-in's options sheet only: come to the front.
inline constexpr uint32_t kAddinRaise = WM_KV_ADDIN_RAISE;
} // namespace instance

struct InstanceId {
    uint32_t process = 0;
    uint32_t window = 0;
    bool operator==(const InstanceId&) const = default;
};

// The socket of the user's instance for the installed profile: in
// $XDG_RUNTIME_DIR (else the temporary folder), named after the user id and a
// hash of the profile file's path.
QString InstanceSocketName();
// The add-in's options sheet's socket: the instance's name + "-options".
QString AddinOptionsSocketName();

// The instance `one` names: none unless exactly 8 bytes with two nonzero
// numbers are stored. Reads the profile afresh (another process writes it).
std::optional<InstanceId> ReadRegisteredInstance();

// A connection to the live registered instance. The calls block for at most
// the given time; for a starting process, before its own windows exist.
class RunningInstance {
public:
    // The live instance, or none when `one` is missing or malformed, nobody
    // listens, or the instance that answers is not the one `one` names.
    static std::unique_ptr<RunningInstance> Find(int timeoutMs = 1000);
    // The add-in's options sheet that listens, or none.
    static std::unique_ptr<RunningInstance> FindAddinOptions(int timeoutMs = 1000);
    ~RunningInstance();

    // Hands a request over, the open request with its path; true when the
    // listener posted it to its window.
    bool HandOver(uint32_t message, const std::string& path, int timeoutMs = 1000);
    bool HandOver(uint32_t message, int timeoutMs = 1000)
    {
        return HandOver(message, std::string(), timeoutMs);
    }

private:
    struct Impl;
    explicit RunningInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The registered instance's end: answers starters and posts their requests
// to the main frame's window. Lives on the GUI thread.
class InstanceServer {
public:
    enum class Role {
        MainFrame, // the instance's socket and `one`; the three requests
        AddinOptions, // the options sheet's socket; the raise request only
    };
    // target: the window the requests are posted to.
    explicit InstanceServer(WindowId target, Role role = Role::MainFrame);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Listens (taking over a socket file that no live listener answers on)
    // and, as the main frame's, writes `one`. False when either failed; then
    // nothing is written.
    bool Register();

    InstanceId id() const { return m_id; }

private:
    void onConnection();

    InstanceId m_id;
    Role m_role;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace kv
