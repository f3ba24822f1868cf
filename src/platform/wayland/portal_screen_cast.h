// PortalScreenCast: a screen-cast session of the desktop portal
// (org.freedesktop.portal.ScreenCast over D-Bus): it asks for one monitor or
// one window, with the pointer as metadata where the portal offers that and
// drawn into the picture otherwise, and hands out the PipeWire connection that
// carries the picture. The portal may show its own picker to the user; a
// restore token from an earlier session lets it skip that.
//
// The session lives as long as the object: the destructor closes it and the
// private bus connection that made it.
//
// Threads: open() runs a local event loop on the calling thread while it
// waits for the portal's answers, so that thread must not be inside another
// object's event handling it cannot re-enter; a QCoreApplication must exist.
// Use an instance on one thread.
#pragma once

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
        std::string error; // why not available
    };
    // busAddress: a D-Bus address; empty for the session bus.
    static Offer query(const std::string& busAddress = {});
    // The pointer mode open() asks for given what is offered: metadata, else
    // embedded, else none (hidden).
    static uint32_t cursorModeFor(uint32_t offered);

    struct Request {
        uint32_t sourceType = kMonitor;
        std::string restoreToken; // from an earlier session of the same kind
        std::string busAddress; // empty: the session bus
        // How long the portal (and a user at its picker) may take per step.
        std::chrono::milliseconds timeout = std::chrono::minutes(5);
    };
    // The stream the portal started.
    struct Stream {
        uint32_t node = 0;
        Size size; // as the portal reports it; (0, 0) when not reported
        Point position;
        uint32_t sourceType = 0;
    };

    // Creates a session, selects the source, starts it. Null with a reason
    // in error when the portal is missing, the user cancelled or a step
    // failed or timed out. A restore token that is not a UUID string, or
    // that the portal refuses, is dropped and the source asked for again
    // without it (see restoreTokenDropped()).
    static std::unique_ptr<PortalScreenCast> open(const Request& request, std::string* error);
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
    int openPipeWireRemote(std::string* error);

    struct Bus;

private:
    PortalScreenCast() = default;
    // One attempt; selectRefused tells that the portal refused the source
    // selection (where a token may be the cause).
    static std::unique_ptr<PortalScreenCast> openOnce(
        const Request& request, std::string* error, bool* selectRefused);

    std::unique_ptr<Bus> m_bus;
    std::string m_session;
    Stream m_stream;
    uint32_t m_cursorMode = kHidden;
    std::string m_restoreToken;
    bool m_tokenDropped = false;
};

} // namespace kv
