// ScreenCastSource: the screen of a Wayland session as the capture engine
// reads it: a grabber over the desktop portal's screen cast and, where the
// portal sends the pointer as metadata, a pointer source over the same
// stream. A Wayland session lets no program read the screen itself, so every
// recording opens a portal session; the portal may ask the user which
// monitor or window to share, unless the restore token of an earlier
// recording of the same kind lets it skip that.
//
// The grabber's screen is the stream's picture (a monitor or one window);
// its origin is the stream's top-left pixel. Pictures arrive when the
// compositor has drawn something: drawnSince() reports the area when a new
// picture came since the last call and nothing otherwise, so the engine's
// frame timing repeats the last picture on a still screen and takes only the
// newest of pictures that came faster.
//
// Threads: choose() and the results are for the owner's thread between
// recordings; openGrabber() and then openCursorSource() run on the capture
// thread at set-up. A QCoreApplication must exist (the portal's answers are
// D-Bus signals).
#pragma once

#include "platform/cursor_source.h"
#include "platform/grabber.h"
#include "platform/wayland/portal_screen_cast.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace kv {

class ScreenCastSource {
public:
    // How the pointer reaches the last recording.
    enum class PointerKind {
        Unknown, // no recording yet
        Metadata, // a pointer track, as on X11
        Embedded, // drawn into the picture; the track stays empty
        None, // neither
    };

    // busAddress: the D-Bus address of the portal's bus; empty for the
    // session bus.
    explicit ScreenCastSource(std::string busAddress = {});

    // What the next recording asks the portal for: a monitor or a window,
    // with the token the last recording of that kind left (empty: ask).
    void choose(PortalScreenCast::SourceType type, std::string restoreToken);

    GrabberOpenResult openGrabber();
    // The pointer of the stream openGrabber() opened last; null when the
    // portal sends no pointer metadata.
    std::unique_ptr<CursorSource> openCursorSource();

    // After a recording: the portal's token for the same choice next time
    // (empty when it gave none), and how the pointer was recorded.
    std::string restoreToken() const;
    PointerKind pointerKind() const;
    // Why the last openGrabber() failed (the portal missing, the user's
    // cancel, no picture); empty after one that worked.
    std::string lastError() const;

    // How long to wait for the first picture after the portal started.
    std::chrono::milliseconds firstFrameTimeout { std::chrono::seconds(30) };

    struct Cast;

private:
    std::string m_busAddress;
    mutable std::mutex m_lock;
    PortalScreenCast::SourceType m_type = PortalScreenCast::kMonitor;
    std::string m_token;
    std::string m_newToken;
    std::string m_error;
    PointerKind m_pointer = PointerKind::Unknown;
    std::weak_ptr<Cast> m_cast;
};

} // namespace kv
