#include "platform/wayland/screen_cast_source.h"

#include "platform/wayland/pipewire_stream.h"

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
        if (m_cast->stream->copyArea(area, out))
            return {};
        const std::string why = m_cast->stream->error();
        return GrabResult::failure("PipeWire", why.empty() ? "the screen stream has no picture" : why);
    }

    Rect drawnSince(const Rect& area) override
    {
        const uint64_t serial = m_cast->stream->frameSerial();
        const bool drawn = !m_seen || serial != m_serial;
        m_seen = true;
        m_serial = serial;
        return drawn ? area : Rect {};
    }

private:
    std::shared_ptr<ScreenCastSource::Cast> m_cast;
    ScreenFormat m_format;
    bool m_seen = false;
    uint64_t m_serial = 0;
};

class ScreenCastCursorSource : public CursorSource {
public:
    explicit ScreenCastCursorSource(std::shared_ptr<ScreenCastSource::Cast> cast)
        : m_cast(std::move(cast))
    {
    }
    std::optional<PointerState> current() override
    {
        const std::optional<StreamPointer> pointer = m_cast->stream->pointer();
        if (!pointer)
            return std::nullopt;
        return PointerState { pointer->position, pointer->shape };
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

GrabberOpenResult ScreenCastSource::openGrabber()
{
    PortalScreenCast::Request request;
    {
        std::lock_guard guard(m_lock);
        request.sourceType = m_type;
        request.restoreToken = m_token;
        request.busAddress = m_busAddress;
    }
    auto cast = std::make_shared<Cast>();
    std::string error;
    auto fail = [&](const std::string& why) {
        std::lock_guard guard(m_lock);
        m_error = why;
        return GrabberOpenResult { nullptr, "screen cast: " + why };
    };
    cast->portal = PortalScreenCast::open(request, &error);
    if (!cast->portal)
        return fail(error);
    const int fd = cast->portal->openPipeWireRemote(&error);
    if (fd < 0)
        return fail(error);
    cast->stream = PipeWireStream::connectFd(fd, cast->portal->stream().node, &error);
    if (!cast->stream)
        return fail(error);
    if (!cast->stream->waitForFirstFrame(firstFrameTimeout)) {
        const std::string why = cast->stream->error();
        return fail(why.empty() ? std::string("no picture came from the screen stream") : why);
    }
    {
        std::lock_guard guard(m_lock);
        m_error.clear();
        m_newToken = cast->portal->restoreToken();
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

std::string ScreenCastSource::restoreToken() const
{
    std::lock_guard guard(m_lock);
    return m_newToken;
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
