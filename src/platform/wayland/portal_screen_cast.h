// PortalScreenCast: a screen-cast session of the desktop portal
// (org.freedesktop.portal.ScreenCast over D-Bus): it asks for one monitor or
// one window, with the pointer as metadata where the portal offers that and
// drawn into the picture otherwise, and hands out the PipeWire connection that
// carries the picture. The portal may show its own picker to the user; a
// restore token from an earlier session lets it skip that.
//
// The session lives as long as the object: the destructor closes it and the
// private bus connection that made it. An opening given up while the portal
// still has a request pending (its chooser open) leaves the session to a
// PortalLeftover (portal_response.h), which closes it after the answer.
//
// Threads: open() runs a local event loop on the calling thread while it
// waits for the portal's answers, so that thread must not be inside another
// object's event handling it cannot re-enter; a QCoreApplication must exist.
// A Cancellation ends those waits from another thread. Use an instance on
// one thread.
#pragma once

#include "platform/cancellation.h"
#include "platform/geom.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QDBusConnection;

namespace kv {

class PortalScreenCast {
public:
    // The portal's source types and pointer modes (bit values).
    enum SourceType : uint32_t { kMonitor = 1, kWindow = 2 };
    enum CursorMode : uint32_t { kHidden = 1, kEmbedded = 2, kMetadata = 4 };

    // What the portal offers; available is false when the bus or the
    // ScreenCast interface is missing.
    struct Offer {
        bool available = false;
        uint32_t version = 0;
        uint32_t sourceTypes = 0;
        uint32_t cursorModes = 0;
        // Whether the desktop's chooser can list windows where the portal
        // offers them: GNOME's lists them only with GNOME Shell running,
        // and otherwise offers nothing to pick.
        bool listsWindows = true;
        std::string error; // why not available
    };
    // busAddress: a D-Bus address; empty for the session bus. A cancelled
    // query answers at once, as unavailable.
    static Offer query(const std::string& busAddress = {}, const Cancellation* cancel = nullptr);
    // The pointer mode open() asks for given what is offered: metadata, else
    // embedded, else none (hidden).
    static uint32_t cursorModeFor(uint32_t offered);

    struct Request {
        uint32_t sourceType = kMonitor;
        std::string restoreToken; // from an earlier session of the same kind
        std::string busAddress; // empty: the session bus
        // How long the portal (and a user at its picker) may take per step.
        std::chrono::milliseconds timeout = std::chrono::minutes(5);
        // Ends the opening's waits when cancelled; may be null.
        const Cancellation* cancel = nullptr;
        // How long to wait before the one more try of a session the portal
        // refused to create (its backend restarting, as after a crash).
        std::chrono::milliseconds createRetryPause = std::chrono::seconds(1);
    };
    // Why open() gave no session.
    enum class Failure {
        None,
        Error, // the portal missing, refusing, silent, or a step failing
        Declined, // the user cancelled the desktop's chooser
        Cancelled, // request.cancel was cancelled
    };
    // The stream the portal started.
    struct Stream {
        uint32_t node = 0;
        Size size; // as the portal reports it; (0, 0) when not reported
        Point position;
        uint32_t sourceType = 0;
    };

    // Creates a session, selects the source, starts it. Null with a reason
    // in error (and its kind in failure) when the portal is missing, the user
    // cancelled, the request was cancelled or a step failed or timed out. A
    // restore token that is not a UUID string, or that the portal refuses,
    // is dropped and the source asked for again without it (see
    // restoreTokenDropped()). A session the portal refuses to create is
    // asked for once more after request.createRetryPause: a desktop's
    // portal refuses while its backend starts again.
    static std::unique_ptr<PortalScreenCast> open(
        const Request& request, std::string* error, Failure* failure = nullptr);
    // Whether token has the form of a restore token (a UUID string).
    static bool isRestoreToken(const std::string& token);
    ~PortalScreenCast();
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;

    const Stream& stream() const { return m_stream; }
    uint32_t cursorMode() const { return m_cursorMode; }
    // The token to pass next time for the same choice; empty when the
    // portal gave none (or none of the form of a token).
    const std::string& restoreToken() const { return m_restoreToken; }
    // Whether the request's token went unused (not a UUID, or refused): the
    // caller forgets it and keeps restoreToken() instead.
    bool restoreTokenDropped() const { return m_tokenDropped; }
    // A new file descriptor of the PipeWire remote that carries the stream;
    // -1 with a reason on failure. The caller owns it.
    int openPipeWireRemote(std::string* error, const Cancellation* cancel = nullptr);
    // Whether the portal says the session is no longer there: the desktop
    // closed it (its own stop of the sharing). False while the portal holds
    // it, and where the portal does not answer or is gone. Asks the portal
    // (up to a second); any thread.
    bool sessionClosed() const;

    struct Bus;

private:
    PortalScreenCast() = default;
    // One attempt and how it failed: refused tells which step the portal
    // refused (a token may be the cause of a refused selection).
    struct Attempt {
        Failure failure = Failure::Error;
        const char* refused = nullptr; // "CreateSession", "SelectSources", "Start"
    };
    static std::unique_ptr<PortalScreenCast> openOnce(
        const Request& request, std::string* error, Attempt* attempt);

    std::unique_ptr<Bus> m_bus;
    std::string m_session;
    Stream m_stream;
    uint32_t m_cursorMode = kHidden;
    std::string m_restoreToken;
    bool m_tokenDropped = false;
};

} // namespace kv
