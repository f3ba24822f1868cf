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
// The area tool needs a picture of the screen before a recording: snapshot()
// opens a session of the screen (a monitor) and keeps it, and the next
// recording of a monitor takes that session over, so that the portal asks
// the user once for both.
//
// The portal's answers and the first picture may be long in coming (the
// user at the desktop's chooser): a Cancellation given to openGrabber() or
// snapshot() ends those waits at once, and the opening fails.
//
// Threads: choose() and the results are for the owner's thread between
// recordings, snapshot() for one thread at a time (ScreenSnapshot runs it
// on one of its own); openGrabber() and then openCursorSource() run on the
// capture thread at set-up. A QCoreApplication must exist (the portal's answers are
// D-Bus signals).
#pragma once

#include "platform/cursor_source.h"
#include "platform/grabber.h"
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/portal_screen_cast.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

    // One picture of the whole screen (a monitor; restoreToken from an
    // earlier session of a monitor, or empty), the newest of a session kept
    // for the next recording of a monitor; restoreToken(kMonitor) then holds
    // the portal's new token. A null image when the portal or the stream
    // failed (see lastError()). Leaves what choose() chose alone.
    QImage snapshot(std::string restoreToken, const Cancellation* cancel = nullptr);
    // The stream of the last picture snapshot() gave: where its monitor lies
    // on the desktop and how large it is there, as the portal said, or as
    // sway said where its portal names no place (a size of (0, 0) when
    // neither did); none before the first picture.
    std::optional<PortalScreenCast::Stream> snapshotStream() const;

    // declined is set when the user cancelled the desktop's chooser.
    GrabberOpenResult openGrabber(const Cancellation* cancel = nullptr);
    // The pointer of the stream openGrabber() opened last; null when the
    // portal sends no pointer metadata.
    std::unique_ptr<CursorSource> openCursorSource();

    // Forgets the user's choice of that kind, so that the next session of
    // it asks the desktop afresh what to share: the token of the last
    // session is to be forgotten (restoreToken() then gives an empty one)
    // and, for a monitor, the snapshot's session kept for the next
    // recording is closed, with the place of its picture. Not while a
    // snapshot or an opening runs.
    void forgetChoice(PortalScreenCast::SourceType type);

    // The token to keep for the next session of that kind, from the last
    // session of it the portal opened: none when no session of that kind
    // brought one (keep what is kept); empty when the kept one is to be
    // forgotten (the portal refused it and gave no other). Each kind has its
    // own: a window's token never answers for the screen.
    std::optional<std::string> restoreToken(PortalScreenCast::SourceType type) const;
    // After a recording: how the pointer was recorded.
    PointerKind pointerKind() const;
    // Why the last openGrabber() failed (the portal missing, the user's
    // cancel, no picture); empty after one that worked.
    std::string lastError() const;
    // How many sessions the portal was asked to start so far.
    int sessionsStarted() const;
    // Whether the desktop still asks its user a question of a session that
    // was given up (its chooser left open, which the portal's backend may
    // not survive being closed from here): a session opened now would have
    // the desktop ask a second time while that question shows, and a
    // recording of the screen would record it.
    static bool questionOpen();

    // How long the stream may stand still on its way to the first picture
    // after the portal started (see PipeWireStream::waitForFirstFrame()).
    std::chrono::milliseconds firstFrameTimeout { std::chrono::seconds(30) };
    // How long a recording that takes the area tool's session over waits
    // for a picture newer than those of before its start.
    std::chrono::milliseconds freshPictureWait { std::chrono::seconds(3) };
    // How far the opening under way (snapshot() or openGrabber()) has come,
    // in words, and a count that grows with each of its steps: a caller that
    // waits for it tells a slow desktop from one that stands still. Any
    // thread.
    PipeWireStream::Progress openingProgress() const;

    struct Cast;

private:
    std::string m_busAddress;
    mutable std::mutex m_lock;
    PortalScreenCast::SourceType m_type = PortalScreenCast::kMonitor;
    std::string m_token;
    std::optional<std::string> m_screenToken; // from the portal, for monitors
    std::optional<std::string> m_windowToken;
    std::string m_error;
    PointerKind m_pointer = PointerKind::Unknown;
    std::weak_ptr<Cast> m_cast;
    std::shared_ptr<Cast> m_kept; // the snapshot's session, for the next monitor recording
    std::optional<PortalScreenCast::Stream> m_snapshotStream;
    int m_sessions = 0;
    // The opening under way: its steps before the stream, and the stream
    // while it waits for its first picture.
    uint64_t m_openingSteps = 0;
    std::string m_openingStage;
    PipeWireStream* m_openingStream = nullptr;
    void openingStep(std::string stage, PipeWireStream* stream = nullptr);

    // A session of that kind with its first picture: the kept one where it
    // serves, else a new one; null with the reason in error.
    std::shared_ptr<Cast> openCast(PortalScreenCast::SourceType type, std::string restoreToken,
        std::string* error, const Cancellation* cancel, PortalScreenCast::Failure* failure);
};

// ScreenSnapshot: ScreenCastSource::snapshot() on a thread of its own, for a
// GUI that stays responsive while the portal asks the user and the first
// picture comes: finished() brings the picture (null when none; see the
// source's lastError()) on the thread the object lives in, which runs an
// event loop. Going before that cancels the portal's and the stream's waits
// and joins the thread (at once: nothing it waits for then goes on).
class ScreenSnapshot : public QObject {
    Q_OBJECT
public:
    ScreenSnapshot(
        std::shared_ptr<ScreenCastSource> source, std::string restoreToken, QObject* parent = nullptr);
    ~ScreenSnapshot() override;
    // Until finished() was emitted.
    bool running() const { return m_running; }

signals:
    void finished(QImage picture);

private:
    Cancellation m_cancel;
    bool m_running = true;
    QTimer m_look;
    std::mutex m_lock;
    bool m_done = false; // under m_lock, with m_picture
    QImage m_picture;
    std::thread m_thread;
};

} // namespace kv
