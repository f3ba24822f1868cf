// The "DirectDraw" grabber: XShmGetImage into shared-memory images. Buffers
// made by createBuffer are such images, so a grab of their exact size lands
// in them without a copy; any other buffer is filled from a scratch image.
// A read that fails drops the scratch image and tries again with a new
// segment, the way a lost surface is restored, a bounded number of times.
#include "platform/x11/x11_grabber_base.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace kv {

namespace {

// One shared-memory XImage: attached to the server, its segment already
// marked for removal so that it goes away with the last user even if we
// crash. Keeps the connection alive for the detach.
class ShmImage : public PixelBuffer::Storage {
public:
    static std::unique_ptr<ShmImage> create(
        std::shared_ptr<x11::Connection> connection, Size size, std::string& error)
    {
        Display* d = connection->display();
        const int screen = DefaultScreen(d);
        std::unique_ptr<ShmImage> image(new ShmImage(std::move(connection)));
        image->m_image.reset(XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)),
            ZPixmap, nullptr, &image->m_info, unsigned(size.cx), unsigned(size.cy)));
        if (!image->m_image) {
            error = "XShmCreateImage failed";
            return nullptr;
        }
        const size_t bytes = size_t(image->m_image->bytes_per_line) * size_t(size.cy);
        image->m_info.shmid = shmget(IPC_PRIVATE, std::max<size_t>(bytes, 1), IPC_CREAT | 0600);
        if (image->m_info.shmid < 0) {
            error = "shmget failed";
            return nullptr;
        }
        void* address = shmat(image->m_info.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(image->m_info.shmid, IPC_RMID, nullptr);
            error = "shmat failed";
            return nullptr;
        }
        image->m_info.shmaddr = image->m_image->data = static_cast<char*>(address);
        image->m_info.readOnly = False;
        x11::ErrorTrap trap(d);
        const bool sent = XShmAttach(d, &image->m_info);
        trap.sync();
        // Attached or not, the segment now lives only as long as its users.
        shmctl(image->m_info.shmid, IPC_RMID, nullptr);
        if (!sent || trap.errorCode() != 0) {
            error = "the X server cannot attach our shared memory (" + trap.errorName() + ")";
            return nullptr;
        }
        image->m_attached = true;
        return image;
    }

    ~ShmImage() override
    {
        Display* d = m_connection->display();
        if (m_attached) {
            x11::ErrorTrap trap(d);
            XShmDetach(d, &m_info);
        }
        if (m_image)
            m_image->data = nullptr; // not Xlib's to free
        m_image.reset();
        if (m_info.shmaddr)
            shmdt(m_info.shmaddr);
    }

    XImage* image() const { return m_image.get(); }
    const x11::Connection* connection() const { return m_connection.get(); }

private:
    explicit ShmImage(std::shared_ptr<x11::Connection> connection)
        : m_connection(std::move(connection))
    {
        m_info.shmid = -1;
    }

    std::shared_ptr<x11::Connection> m_connection;
    XShmSegmentInfo m_info {};
    x11::ImagePtr m_image;
    bool m_attached = false;
};

class X11ShmGrabber : public x11::GrabberBase {
public:
    using GrabberBase::GrabberBase;

    RowOrder rowOrder() const override { return RowOrder::TopDown; }

    std::unique_ptr<PixelBuffer> createBuffer(Size size) override
    {
        std::string error;
        if (size.cx > 0 && size.cy > 0) {
            if (auto shm = ShmImage::create(m_connection, size, error)) {
                XImage* image = shm->image();
                if (image->bits_per_pixel == m_format.bitsPerPixel) {
                    auto* bits = reinterpret_cast<uint8_t*>(image->data);
                    // Clearing also maps every page now: asking for the
                    // shared pages ahead leaves each to fault again at its
                    // first read, which then costs the comparisons more.
                    std::memset(bits, 0, size_t(image->bytes_per_line) * size_t(size.cy));
                    return std::make_unique<PixelBuffer>(size, m_format.bitsPerPixel, RowOrder::TopDown, bits,
                        image->bytes_per_line, std::move(shm));
                }
            }
        }
        // grab() still fills a plain buffer, through its scratch image.
        return std::make_unique<PixelBuffer>(size, m_format.bitsPerPixel, RowOrder::TopDown);
    }

    GrabResult grab(const Rect& area, PixelBuffer& out) override
    {
        if (GrabResult r = checkRequest(area, out); !r)
            return r;
        Display* d = m_connection->display();
        GrabResult failure;
        for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
            // Straight into the caller's image when it is one of ours of the
            // area's size; after a failure always through a fresh scratch image.
            ShmImage* target = attempt == 0 ? directTarget(area, out) : nullptr;
            if (!target) {
                std::string error;
                if (!m_scratch || m_scratchSize != area.size()) {
                    m_scratch.reset();
                    m_scratch = ShmImage::create(m_connection, area.size(), error);
                    m_scratchSize = area.size();
                }
                if (!m_scratch) {
                    failure = GrabResult::failure("ShmAttach", error);
                    continue;
                }
                target = m_scratch.get();
            }
            x11::ErrorTrap trap(d);
            const bool done
                = XShmGetImage(d, DefaultRootWindow(d), target->image(), area.left, area.top, AllPlanes);
            trap.answered();
            if (!done || trap.errorCode() != 0) {
                failure = GrabResult::failure(trap.errorName().empty() ? "XShmGetImage" : trap.errorName(),
                    "XShmGetImage of the screen failed");
                m_scratch.reset(); // as a lost surface: make a new one
                continue;
            }
            if (target == m_scratch.get()) {
                const XImage* image = target->image();
                x11::copyImageRows(image->data, image->bytes_per_line, area.width(), area.height(), out, 0);
            }
            return {};
        }
        return failure;
    }

private:
    ShmImage* directTarget(const Rect& area, PixelBuffer& out) const
    {
        ShmImage* shm = out.storageAs<ShmImage>();
        if (!shm || shm->connection() != m_connection.get() || out.size() != area.size()
            || out.rowOrder() != RowOrder::TopDown)
            return nullptr;
        return shm;
    }

    std::unique_ptr<ShmImage> m_scratch;
    Size m_scratchSize;
};

} // namespace

GrabberOpenResult openX11ShmGrabber(const std::string& displayName)
{
    std::shared_ptr<x11::Connection> connection;
    ScreenFormat format;
    std::string error;
    if (!x11::openScreen(displayName, connection, format, error))
        return { nullptr, error };
    if (!XShmQueryExtension(connection->display()))
        return { nullptr, "the X server has no MIT-SHM extension" };
    // Servers in another IPC namespace (containers) cannot attach our
    // segments; find that out now so that the caller can fall back.
    if (!ShmImage::create(connection, { 1, 1 }, error))
        return { nullptr, error };
    return { std::make_unique<X11ShmGrabber>(std::move(connection), std::move(format)), {} };
}

} // namespace kv
