#include "platform/wayland/screen_cast_source.h"

#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/portal_response.h"
#include "platform/wayland/sway_outputs.h"

namespace kv {

// The portal session and its stream, kept by the grabber and the pointer
// source alike; the stream goes before the session.
struct ScreenCastSource::Cast {
    std::unique_ptr<PortalScreenCast> portal;
    std::unique_ptr<PipeWireStream> stream;
    ~Cast() { stream.reset(); }
};

namespace {

class ScreenCastGrabber : public ScreenGrabber {
public:
    explicit ScreenCastGrabber(std::shared_ptr<ScreenCastSource::Cast> cast)
        : m_cast(std::move(cast))
        , m_format(m_cast->stream->format())
    {
    }

    const ScreenFormat& format() const override { return m_format; }
    RowOrder rowOrder() const override { return RowOrder::TopDown; }
    std::unique_ptr<PixelBuffer> createBuffer(Size size) override
    {
        return std::make_unique<PixelBuffer>(size, m_format.bitsPerPixel, RowOrder::TopDown);
    }

    GrabResult grab(const Rect& area, PixelBuffer& out) override
    {
        if (GrabResult r = checkRequest(area, out); !r)
            return r;
        if (m_cast->stream->showArea(area, out))
            return {};
        // A stream that stopped working brings no picture any more.
        const std::string why = m_cast->stream->error();
        if (!why.empty())
            return closedByDesktop() ? GrabResult::end("PipeWire", why)
                                     : GrabResult::lostScreen("PipeWire", why);
        return GrabResult::failure("PipeWire", "the screen stream has no picture");
    }

    Rect drawnSince(const Rect& area) override
    {
        // An ended stream is read at once, so that its end is seen.
        if (!m_cast->stream->error().empty())
            return area;
        const uint64_t serial = m_cast->stream->frameSerial();
        const bool drawn = !m_seen || serial != m_serial;
        m_seen = true;
        m_serial = serial;
        return drawn ? area : Rect {};
    }

private:
    // The desktop's own stop of the sharing (its stop button, the user's
    // word) closes the portal's session as well as the stream, the one a
    // moment before or after the other. A stream that ended while the
    // session stays went away by itself: the shared output or window gone,
    // the desktop's screen casting ended without a word.
    bool closedByDesktop()
    {
        if (!m_closedByDesktop) {
            const auto portal = m_cast->portal.get();
            const auto until = std::chrono::steady_clock::now() + kClosingTime;
            bool closed = !portal || portal->sessionClosed();
            while (!closed && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                closed = portal->sessionClosed();
            }
            m_closedByDesktop = closed;
        }
        return *m_closedByDesktop;
    }
    static constexpr std::chrono::seconds kClosingTime { 3 };

    std::shared_ptr<ScreenCastSource::Cast> m_cast;
    ScreenFormat m_format;
    bool m_seen = false;
    uint64_t m_serial = 0;
    std::optional<bool> m_closedByDesktop;
};

class ScreenCastCursorSource : public CursorSource {
public:
    // The shape of a pointer whose picture the stream has not brought; the
    // stream numbers its shapes from 1.
    static constexpr uint64_t kShapeNotSent = ~uint64_t(0);

    explicit ScreenCastCursorSource(std::shared_ptr<ScreenCastSource::Cast> cast)
        : m_cast(std::move(cast))
    {
    }
    std::optional<PointerState> current() override
    {
        const std::optional<StreamPointer> pointer = m_cast->stream->pointer();
        if (!pointer)
            return std::nullopt;
        // A compositor may send the pointer's picture only with the first
        // buffer of a stream, which can be gone before the stream runs: the
        // positions still count, with a shape of its own that has no picture
        // (the track shows the arrow for it).
        return PointerState { pointer->position, pointer->shape ? pointer->shape : kShapeNotSent };
    }
    std::optional<CursorImage> image(uint64_t handle) const override
    {
        return m_cast->stream->pointerImage(handle);
    }
    // The stream names no shapes; its pictures alone cannot tell a text
    // pointer.
    bool isIBeam(uint64_t) const override { return false; }
    int shapeCount() const override { return m_cast->stream->pointerShapeCount(); }

private:
    std::shared_ptr<ScreenCastSource::Cast> m_cast;
};

} // namespace

ScreenCastSource::ScreenCastSource(std::string busAddress)
    : m_busAddress(std::move(busAddress))
{
}

void ScreenCastSource::choose(PortalScreenCast::SourceType type, std::string restoreToken)
{
    std::lock_guard guard(m_lock);
    m_type = type;
    m_token = std::move(restoreToken);
}

void ScreenCastSource::forgetChoice(PortalScreenCast::SourceType type)
{
    std::shared_ptr<Cast> kept;
    {
        std::lock_guard guard(m_lock);
        (type == PortalScreenCast::kWindow ? m_windowToken : m_screenToken) = std::string();
        if (m_type == type)
            m_token.clear();
        if (type == PortalScreenCast::kMonitor) {
            kept = std::move(m_kept);
            m_snapshotStream.reset();
        }
    }
    // The session closes outside the lock: its stream's thread may take a
    // moment to end.
}

std::shared_ptr<ScreenCastSource::Cast> ScreenCastSource::openCast(PortalScreenCast::SourceType type,
    std::string restoreToken, std::string* error, const Cancellation* cancel,
    PortalScreenCast::Failure* failure)
{
    *failure = PortalScreenCast::Failure::Error;
    PortalScreenCast::Request request;
    request.sourceType = type;
    request.restoreToken = std::move(restoreToken);
    request.cancel = cancel;
    std::shared_ptr<Cast> kept;
    {
        std::lock_guard guard(m_lock);
        request.busAddress = m_busAddress;
        kept = std::move(m_kept);
    }
    // The snapshot's session serves a monitor while its stream works; any
    // other choice closes it first.
    if (kept && type == PortalScreenCast::kMonitor && kept->stream->error().empty()) {
        *failure = PortalScreenCast::Failure::None;
        return kept;
    }
    kept.reset();
    auto cast = std::make_shared<Cast>();
    {
        std::lock_guard guard(m_lock);
        ++m_sessions;
    }
    // The stream's progress is read from other threads only while this
    // opening waits for it.
    struct Done {
        ScreenCastSource* source;
        ~Done() { source->openingStep("done"); }
    } done { this };
    openingStep("asking the desktop portal (its chooser may be open)");
    cast->portal = PortalScreenCast::open(request, error, failure);
    if (!cast->portal)
        return nullptr;
    openingStep("the portal started the session; opening its PipeWire connection");
    // The token stands for the user's choice, whatever becomes of the stream.
    if (!cast->portal->restoreToken().empty() || cast->portal->restoreTokenDropped()) {
        std::lock_guard guard(m_lock);
        (type == PortalScreenCast::kWindow ? m_windowToken : m_screenToken) = cast->portal->restoreToken();
    }
    *failure = PortalScreenCast::Failure::Error;
    auto given = [&] {
        if (!cancel || !cancel->cancelled())
            return false;
        *failure = PortalScreenCast::Failure::Cancelled;
        *error = "the recording was given up";
        return true;
    };
    const int fd = cast->portal->openPipeWireRemote(error, cancel);
    if (fd < 0) {
        given();
        return nullptr;
    }
    cast->stream = PipeWireStream::connectFd(fd, cast->portal->stream().node, error);
    if (!cast->stream)
        return nullptr;
    openingStep({}, cast->stream.get());
    if (!cast->stream->waitForFirstFrame(firstFrameTimeout, cancel)) {
        if (given())
            return nullptr;
        const std::string why = cast->stream->error();
        *error = why.empty()
            ? "no picture came from the screen stream (its last step: " + cast->stream->progress().stage + ")"
            : why;
        return nullptr;
    }
    *failure = PortalScreenCast::Failure::None;
    return cast;
}

void ScreenCastSource::openingStep(std::string stage, PipeWireStream* stream)
{
    std::lock_guard guard(m_lock);
    ++m_openingSteps;
    m_openingStage = std::move(stage);
    m_openingStream = stream;
}

PipeWireStream::Progress ScreenCastSource::openingProgress() const
{
    std::lock_guard guard(m_lock);
    if (!m_openingStream)
        return { m_openingSteps, m_openingStage };
    PipeWireStream::Progress stream = m_openingStream->progress();
    return { m_openingSteps + stream.steps, stream.stage };
}

QImage ScreenCastSource::snapshot(std::string restoreToken, const Cancellation* cancel)
{
    std::string error;
    PortalScreenCast::Failure failure;
    std::shared_ptr<Cast> cast
        = openCast(PortalScreenCast::kMonitor, std::move(restoreToken), &error, cancel, &failure);
    QImage picture;
    if (cast) {
        const ScreenFormat format = cast->stream->format();
        picture = QImage(format.size.cx, format.size.cy, QImage::Format_RGB32);
        PixelBuffer rows(
            format.size, 32, RowOrder::TopDown, picture.bits(), int(picture.bytesPerLine()), nullptr);
        if (picture.isNull() || !cast->stream->copyArea({ 0, 0, format.size.cx, format.size.cy }, rows)) {
            const std::string why = cast->stream->error();
            error = why.empty() ? std::string("the screen stream has no picture") : why;
            picture = {};
        } else if (format.redMask == 0xFF) {
            // The stream's bytes in memory order R G B x read as B G R x.
            picture = picture.rgbSwapped();
        }
    }
    // sway's portal names no place for its monitor (the desktop's corner,
    // at the monitor's own size in pixels): sway tells where it lies. Where
    // it cannot tell of several monitors, the picture is placed nowhere, and
    // the session is kept for another try.
    std::optional<PortalScreenCast::Stream> stream;
    bool undecided = false;
    if (!picture.isNull()) {
        stream = cast->portal->stream();
        const SwayCastAnswer sway
            = SwayCastOutputNow(picture, cast->portal->cursorMode() == PortalScreenCast::kEmbedded, cancel);
        if (sway.output) {
            stream->position = sway.output->rect.topLeft();
            stream->size = sway.output->rect.size();
        } else if (sway.undecided) {
            undecided = true;
            error = sway.why;
            picture = {};
        }
    }
    std::lock_guard guard(m_lock);
    m_error = picture.isNull() ? error : std::string();
    if (undecided)
        m_kept = std::move(cast);
    if (picture.isNull())
        return {};
    m_snapshotStream = stream;
    m_kept = std::move(cast);
    return picture;
}

ScreenSnapshot::ScreenSnapshot(
    std::shared_ptr<ScreenCastSource> source, std::string restoreToken, QObject* parent)
    : QObject(parent)
{
    m_thread = std::thread([this, source = std::move(source), token = std::move(restoreToken)]() mutable {
        QImage picture = source->snapshot(std::move(token), &m_cancel);
        std::lock_guard guard(m_lock);
        m_picture = std::move(picture);
        m_done = true;
    });
    // The picture is looked for on this object's thread: nothing of the
    // worker's crosses through Qt's event queue.
    connect(&m_look, &QTimer::timeout, this, [this] {
        QImage picture;
        {
            std::lock_guard guard(m_lock);
            if (!m_done)
                return;
            picture = std::move(m_picture);
        }
        m_look.stop();
        m_thread.join();
        m_running = false;
        emit finished(picture);
    });
    m_look.start(20);
}

ScreenSnapshot::~ScreenSnapshot()
{
    m_cancel.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

GrabberOpenResult ScreenCastSource::openGrabber(const Cancellation* cancel)
{
    PortalScreenCast::SourceType type;
    std::string token;
    std::weak_ptr<Cast> snapshots;
    {
        std::lock_guard guard(m_lock);
        type = m_type;
        token = m_token;
        snapshots = m_kept;
    }
    std::string error;
    PortalScreenCast::Failure failure;
    std::shared_ptr<Cast> cast = openCast(type, std::move(token), &error, cancel, &failure);
    if (!cast) {
        std::lock_guard guard(m_lock);
        m_error = error;
        return GrabberOpenResult { nullptr, "screen cast: " + error,
            failure == PortalScreenCast::Failure::Declined };
    }
    // The area tool's session last sent the screen as it was before the
    // start, and on a busy machine its newest picture may still show the
    // program's own windows (the wizard) that have gone since: the
    // recording begins with a picture sent after now. The desktop sends one
    // as the monitor is drawn, which the start brings where the recording
    // window shares the monitor; where nothing is drawn, the newest picture
    // is what the screen shows, and the recording window tells the user
    // meanwhile that it waits for the screen.
    if (snapshots.lock() == cast)
        cast->stream->waitForFrameAfter(cast->stream->frameSerial(), freshPictureWait, cancel);
    {
        std::lock_guard guard(m_lock);
        m_error.clear();
        switch (cast->portal->cursorMode()) {
        case PortalScreenCast::kMetadata:
            m_pointer = PointerKind::Metadata;
            break;
        case PortalScreenCast::kEmbedded:
            m_pointer = PointerKind::Embedded;
            break;
        default:
            m_pointer = PointerKind::None;
            break;
        }
        m_cast = cast;
    }
    return { std::make_unique<ScreenCastGrabber>(std::move(cast)), {} };
}

std::unique_ptr<CursorSource> ScreenCastSource::openCursorSource()
{
    std::shared_ptr<Cast> cast;
    {
        std::lock_guard guard(m_lock);
        cast = m_cast.lock();
    }
    if (!cast || cast->portal->cursorMode() != PortalScreenCast::kMetadata)
        return nullptr;
    return std::make_unique<ScreenCastCursorSource>(std::move(cast));
}

std::optional<PortalScreenCast::Stream> ScreenCastSource::snapshotStream() const
{
    std::lock_guard guard(m_lock);
    return m_snapshotStream;
}

std::optional<std::string> ScreenCastSource::restoreToken(PortalScreenCast::SourceType type) const
{
    std::lock_guard guard(m_lock);
    return type == PortalScreenCast::kWindow ? m_windowToken : m_screenToken;
}

bool ScreenCastSource::questionOpen()
{
    return PortalLeftover::waiting() > 0;
}

int ScreenCastSource::sessionsStarted() const
{
    std::lock_guard guard(m_lock);
    return m_sessions;
}

std::string ScreenCastSource::lastError() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

ScreenCastSource::PointerKind ScreenCastSource::pointerKind() const
{
    std::lock_guard guard(m_lock);
    return m_pointer;
}

} // namespace kv
