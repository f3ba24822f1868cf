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
//
// Only the user's own processes meet: a starter talks only through a socket
// file that the user owns and nobody else may use, to a listener of the same
// user, and a listener drops a starter of another user (SO_PEERCRED) before
// it greets. A listener serves a limited number of starters at once; the
// rest wait in the socket's queue, and a failed accept (no descriptor free
// for the moment) is tried again a moment later, never ending the listening.
#pragma once

#include "dialogs/options/options_values.h"
#include "platform/message_bus.h"
#include "shell/shell_messages.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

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

// How long a starter waits for a listener that took its connection to greet
// and to answer: a busy machine's instance takes its time.
inline constexpr int kInstanceAnswerLimitMs = 30000;

// The socket of the user's instance for the installed profile: in
// $XDG_RUNTIME_DIR, else in a folder of the user's own in the temporary
// folder ("kelvo-" + the user id, made when missing, only the user may use
// it), named after the user id and a hash of the profile file's path.
QString InstanceSocketName();
// The add-in's options sheet's socket: the instance's name + "-options".
QString AddinOptionsSocketName();

// The instance `one` names: none unless exactly 8 bytes with two nonzero
// numbers are stored. Reads the profile afresh (another process writes it).
std::optional<InstanceId> ReadRegisteredInstance();

// The user whose processes the instance sockets let meet: this process's.
uid_t InstanceUser();
// Tests put in another user to see the checks refuse; none: this process's.
void SetInstanceUser(std::optional<uid_t> user);

// A connection to the live registered instance. The calls block for at most
// the given time; for a starting process, before its own windows exist.
class RunningInstance {
public:
    // The live instance, or none when `one` is missing or malformed, nobody
    // listens, or the instance that answers is not the one `one` names.
    // held, when given, says whether anything holds the instance socket: a
    // listener that answered (the wrong instance too) or took no connection
    // in time, or a socket file the user may not trust.
    static std::unique_ptr<RunningInstance> Find(
        int timeoutMs = kInstanceAnswerLimitMs, bool* held = nullptr);
    // The add-in's options sheet that listens, or none.
    static std::unique_ptr<RunningInstance> FindAddinOptions(int timeoutMs = kInstanceAnswerLimitMs);
    ~RunningInstance();

    // Hands a request over, the open request with its path; true when the
    // listener posted it to its window.
    bool HandOver(uint32_t message, const std::string& path, int timeoutMs = kInstanceAnswerLimitMs);
    bool HandOver(uint32_t message, int timeoutMs = kInstanceAnswerLimitMs)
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

    // The starters served at most at once; the rest wait in the queue.
    static constexpr int kMaxConnections = 32;
    // The starters being served now.
    int connections() const;

private:
    struct Listener;
    void acceptWaiting();
    void serve(int fd);

    InstanceId m_id;
    Role m_role;
    std::unique_ptr<Listener> m_listener;
};

} // namespace kv
