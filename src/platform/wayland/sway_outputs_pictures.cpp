/*
 * Copies the pictures of named outputs into shared memory and returns them as images that own
 * their pixels. SwayOutputPictures waits three times under one deadline: for the compositor's
 * globals, for the outputs' names, then for the copies. The two protocols are described by hand in
 * tables, so their objects are bare wl_proxy pointers, with a dispatcher that fills the Output or
 * Capture set as user data. Those handlers run inside Session::dispatchUntil, on the caller's
 * thread. Session owns all of it, so an early return cleans up whatever was made by then.
 */
#include "platform/wayland/sway_outputs_pictures.h"

#include "platform/cancellation.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kv {

// In a namespace of its own: the build may join this file with others.
namespace {
namespace copying {

// The interfaces of the screen copy protocol (wlr-screencopy-unstable-v1,
// version 1) and of the outputs' names (xdg-output-unstable-v1, version 2),
// as their descriptions give them: every request and event up to those
// used here is listed, so that the opcodes hold.
extern const wl_interface kFrameInterface;
// Declared ahead because the type tables take the addresses of both interfaces before their
// definitions, which in turn need the tables.
extern const wl_interface kNamedOutputInterface;

// libwayland looks up one entry for each argument of a message, and null means that no interface
// belongs to it. The array is shared, so it must be at least as long as the longest signature that
// uses it.
const wl_interface* kNoTypes[] = { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
// One entry for each letter of "nio": the new frame, the plain integer, the output.
const wl_interface* kCaptureTypes[] = { &kFrameInterface, nullptr, &wl_output_interface };
const wl_interface* kCaptureRegionTypes[]
    = { &kFrameInterface, nullptr, &wl_output_interface, nullptr, nullptr, nullptr, nullptr };
const wl_interface* kCopyTypes[] = { &wl_buffer_interface };
const wl_interface* kNameOutputTypes[] = { &kNamedOutputInterface, &wl_output_interface };

// A request's opcode is its place in this array. The region request is not sent here, but without
// it destroy would move from 2 to 1 and the enum below would be wrong.
const wl_message kCopierRequests[] = {
    { "capture_output", "nio", kCaptureTypes },
    { "capture_output_region", "nioiiii", kCaptureRegionTypes },
    { "destroy", "", kNoTypes },
};
// The numbers are the version, then the count of requests; the count of events follows the
// requests. A count must change together with its array.
const wl_interface kCopierInterface { "zwlr_screencopy_manager_v1", 1, 3, kCopierRequests, 0, nullptr };
enum CopierRequest : uint32_t { kCaptureOutput = 0, kCopierDestroy = 2 };

const wl_message kFrameRequests[] = {
    { "copy", "o", kCopyTypes },
    { "destroy", "", kNoTypes },
};
const wl_message kFrameEvents[] = {
    { "buffer", "uuuu", kNoTypes },
    { "flags", "u", kNoTypes },
    { "ready", "uuu", kNoTypes },
    { "failed", "", kNoTypes },
};
const wl_interface kFrameInterface { "zwlr_screencopy_frame_v1", 1, 2, kFrameRequests, 4, kFrameEvents };
enum FrameRequest : uint32_t { kFrameCopy = 0, kFrameDestroy = 1 };
enum FrameEvent : uint32_t { kFrameBuffer = 0, kFrameFlags = 1, kFrameReady = 2, kFrameFailed = 3 };
constexpr uint32_t kFlagYInvert = 1;

const wl_message kNamerRequests[] = {
    { "destroy", "", kNoTypes },
    { "get_xdg_output", "no", kNameOutputTypes },
};
const wl_interface kNamerInterface { "zxdg_output_manager_v1", 2, 2, kNamerRequests, 0, nullptr };
enum NamerRequest : uint32_t { kNamerDestroy = 0, kNameOutput = 1 };

const wl_message kNamedOutputRequests[] = { { "destroy", "", kNoTypes } };
// The 2 before "s" marks an event that exists since version 2, which is why the manager is bound
// at that version.
const wl_message kNamedOutputEvents[] = {
    { "logical_position", "ii", kNoTypes },
    { "logical_size", "ii", kNoTypes },
    { "done", "", kNoTypes },
    { "name", "2s", kNoTypes },
    { "description", "2s", kNoTypes },
};
const wl_interface kNamedOutputInterface { "zxdg_output_v1", 2, 1, kNamedOutputRequests, 5,
    kNamedOutputEvents };
constexpr uint32_t kNamedOutputDestroy = 0, kNamedOutputName = 3;

using Deadline = std::chrono::steady_clock::time_point;

// Sends a request without arguments that destroys the proxy.
void destroyWith(wl_proxy* proxy, uint32_t opcode)
{
    // Null is accepted so that destructors can run on half-built objects. The flag destroys the
    // proxy in the same call that queues the request.
    if (proxy)
        wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

// Its address is the user data of the named proxy, so it must not move while events can come;
// Session therefore holds it by pointer.
struct Output {
    wl_output* output = nullptr;
    wl_proxy* named = nullptr;
    std::string name;
    ~Output()
    {
        destroyWith(named, kNamedOutputDestroy);
        if (output)
            wl_output_destroy(output);
    }
};

// One output's picture under way: the frame, then the shared memory it
// is copied into.
struct Capture {
    std::string name;
    wl_shm* shm = nullptr;
    wl_proxy* frame = nullptr;
    wl_buffer* buffer = nullptr;
    // mmap reports failure with MAP_FAILED, not null, so that value also stands for "nothing
    // mapped yet".
    void* pixels = MAP_FAILED;
    size_t bytes = 0;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool yInverted = false;
    bool ready = false;
    // An empty text means no failure, so whoever sets it must give it words: ended() and
    // frameEvent test it.
    std::string failure; // when it ended without a picture

    bool ended() const { return ready || !failure.empty(); }
    ~Capture()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        destroyWith(frame, kFrameDestroy);
        if (pixels != MAP_FAILED)
            munmap(pixels, bytes);
    }

    // The compositor's picture format: shared memory is made for it and the
    // copy asked for.
    void bufferOffered(uint32_t fmt, uint32_t w, uint32_t h, uint32_t rowBytes)
    {
        // Runs inside the dispatch of the frame's buffer event. On failure it sets the reason and
        // sends no copy request, so the capture counts as ended at once.
        format = fmt;
        width = w;
        height = h;
        stride = rowBytes;
        // Widened before multiplying, so the product is not cut to 32 bits. A height of 1080 with
        // a stride of 7680 gives 8294400 bytes.
        bytes = size_t(stride) * height;
        if (bytes == 0) {
            failure = "an empty picture";
            return;
        }
        // The memory has no path and starts empty, so ftruncate must size it before it is mapped.
        const int fd = memfd_create("kv-output-picture", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) {
            failure = std::string("no memory for its picture: ") + std::strerror(errno);
            if (fd >= 0)
                close(fd);
            return;
        }
        // Shared, since a private mapping is not meant to show what the compositor writes through
        // its own.
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            failure = std::string("no memory for its picture: ") + std::strerror(errno);
            close(fd);
            return;
        }
        // The pool and the descriptor can go right after use: the buffer keeps the pool's memory
        // alive, and libwayland duplicates the descriptor when it queues the request.
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(w), int32_t(h), int32_t(stride), fmt);
        wl_shm_pool_destroy(pool);
        close(fd);
        // This is queued, not yet sent; the next turn of dispatchUntil flushes it. The frame then
        // answers with ready or failed.
        wl_proxy_marshal_flags(frame, kFrameCopy, nullptr, wl_proxy_get_version(frame), 0, buffer);
    }

    // The picture, upright, as RGB32; null in a format not read here.
    QImage picture() const
    {
        // The wl_shm formats name the channels of a little-endian 32-bit word from the top. XRGB
        // is thus Qt's RGB32, while XBGR lies in memory as R, G, B, X, which is RGBX8888. Alpha is
        // ignored in both.
        QImage::Format as = QImage::Format_Invalid;
        if (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888)
            as = QImage::Format_RGB32;
        else if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888)
            as = QImage::Format_RGBX8888;
        if (as == QImage::Format_Invalid || pixels == MAP_FAILED)
            return {};
        // Wraps the mapping without copying it, so this image must not outlive the Capture.
        const QImage shared(
            static_cast<const uchar*>(pixels), int(width), int(height), qsizetype(stride), as);
        // Converting to the format it already has returns an image on the same pixels. The
        // pointers are then equal and a real copy is made, else the result would point into
        // unmapped memory.
        QImage own = shared.convertToFormat(QImage::Format_RGB32);
        if (own.constBits() == shared.constBits())
            own = shared.copy();
        return yInverted ? own.mirrored(false, true) : own;
    }
};

// A dispatcher stands in for a listener struct: libwayland passes the opcode and the arguments in
// the signature's order.
int frameEvent(const void*, void* target, uint32_t opcode, const wl_message*, wl_argument* args)
{
    auto* capture = static_cast<Capture*>(wl_proxy_get_user_data(static_cast<wl_proxy*>(target)));
    switch (opcode) {
    case kFrameBuffer:
        // Taken once: a second offer would overwrite the buffer and mapping that the destructor
        // has to release.
        if (!capture->buffer && capture->failure.empty())
            capture->bufferOffered(args[0].u, args[1].u, args[2].u, args[3].u);
        break;
    case kFrameFlags:
        capture->yInverted = (args[0].u & kFlagYInvert) != 0;
        break;
    case kFrameReady:
        capture->ready = true;
        break;
    case kFrameFailed:
        capture->failure = "the compositor could not copy it";
        break;
    default:
        break;
    }
    return 0;
}

int namedOutputEvent(const void*, void* target, uint32_t opcode, const wl_message*, wl_argument* args)
{
    auto* output = static_cast<Output*>(wl_proxy_get_user_data(static_cast<wl_proxy*>(target)));
    // The string belongs to the event and is gone after it, so it is copied.
    if (opcode == kNamedOutputName && args[0].s)
        output->name = args[0].s;
    return 0;
}

// The connection and what it bound; everything goes before the connection.
struct Session {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    wl_proxy* copier = nullptr;
    wl_proxy* namer = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Capture>> captures;

    ~Session()
    {
        // Cleared by hand because members are destroyed after this body, when the display would
        // already be disconnected and their proxies could no longer be used.
        captures.clear();
        outputs.clear();
        destroyWith(namer, kNamerDestroy);
        destroyWith(copier, kCopierDestroy);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // Reads and dispatches the compositor's events until done(); false, with
    // the reason in why, when the connection failed, the deadline passed or
    // the wait was cancelled.
    bool dispatchUntil(
        const std::function<bool()>& done, Deadline deadline, const Cancellation* cancel, std::string* why)
    {
        // The display may hold no error of its own, as when a call failed otherwise; a broken pipe
        // is then reported.
        auto broken = [&] {
            const int error = wl_display_get_error(display);
            *why = std::string("the compositor's connection failed: ") + std::strerror(error ? error : EPIPE);
            return false;
        };
        for (;;) {
            // Preparing a read fails while events are still queued, so they are dispatched first.
            // Once it succeeds, each way on must either read or cancel the read.
            while (wl_display_prepare_read(display) != 0)
                if (wl_display_dispatch_pending(display) < 0)
                    return broken();
            // Asked before the cancel and the deadline, so an answer already dispatched counts
            // even if time has just run out.
            if (done()) {
                wl_display_cancel_read(display);
                return true;
            }
            if (cancel && cancel->cancelled()) {
                wl_display_cancel_read(display);
                *why = "given up";
                return false;
            }
            // Cut to whole milliseconds: with 0.8 ms left the count is 0 and the wait ends.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                wl_display_cancel_read(display);
                *why = "the compositor did not answer in time";
                return false;
            }
            // Requests must leave before the poll, or the compositor has nothing to answer. EAGAIN
            // means the socket is full; the next turn tries again.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return broken();
            }
            // In short steps, so that a cancel is seen soon.
            pollfd p { wl_display_get_fd(display), POLLIN, 0 };
            // With 120 ms left it waits 50, with 20 left it waits 20.
            const int n = ::poll(&p, 1, int(std::min<int64_t>(left.count(), 50)));
            if (n > 0) {
                // Reading ends the prepared read even when it fails, so no cancel belongs here.
                if (wl_display_read_events(display) < 0)
                    return broken();
            } else {
                wl_display_cancel_read(display);
            }
            // Reading merely queues the events; the handlers run here, before done() is asked
            // again.
            if (wl_display_dispatch_pending(display) < 0)
                return broken();
        }
    }

    // Waits until the compositor has answered everything asked so far.
    bool sync(Deadline deadline, const Cancellation* cancel, std::string* why)
    {
        // Lives on this stack frame, so the callback must be destroyed before returning, also
        // after a timeout, or a late event would write to it.
        bool answered = false;
        static const wl_callback_listener listener { [](void* data, wl_callback*, uint32_t) {
            *static_cast<bool*>(data) = true;
        } };
        // The compositor handles requests in order, so this callback's event comes after the
        // events that earlier requests caused directly.
        wl_callback* callback = wl_display_sync(display);
        wl_callback_add_listener(callback, &listener, &answered);
        const bool ok = dispatchUntil([&] { return answered; }, deadline, cancel, why);
        wl_callback_destroy(callback);
        return ok;
    }
};

void globalAnnounced(
    void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* session = static_cast<Session*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        session->outputs.push_back(std::move(output));
    } else if (!session->shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
        session->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (!session->copier && std::strcmp(interface, kCopierInterface.name) == 0) {
        session->copier = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kCopierInterface, 1));
    } else if (!session->namer && version >= 2 && std::strcmp(interface, kNamerInterface.name) == 0) {
        session->namer = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kNamerInterface, 2));
    }
}

// Must exist although it does nothing, as libwayland calls the listener's entry when a global
// goes.
void globalRemoved(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kRegistryListener { globalAnnounced, globalRemoved };

} // namespace copying
} // namespace

std::map<std::string, QImage> SwayOutputPictures(const std::vector<std::string>& names,
    const std::string& display, std::chrono::milliseconds limit, std::string* why, const Cancellation* cancel,
    bool withPointer)
{
    using namespace copying;
    std::map<std::string, QImage> pictures;
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    Session session;
    session.display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!session.display) {
        *why = "no Wayland display to connect to";
        return pictures;
    }
    session.registry = wl_display_get_registry(session.display);
    wl_registry_add_listener(session.registry, &kRegistryListener, &session);
    if (!session.sync(deadline, cancel, why))
        return pictures;
    if (!session.copier || !session.shm || !session.namer) {
        *why = "the compositor offers no copies of its outputs' pictures";
        return pictures;
    }
    for (const std::unique_ptr<Output>& output : session.outputs) {
        // All names are asked for first, so one round trip brings them. No event is lost before
        // the dispatcher is set, as none is dispatched until the sync.
        output->named = wl_proxy_marshal_flags(session.namer, kNameOutput, &kNamedOutputInterface,
            wl_proxy_get_version(session.namer), 0, nullptr, output->output);
        wl_proxy_add_dispatcher(output->named, namedOutputEvent, nullptr, output.get());
    }
    if (!session.sync(deadline, cancel, why))
        return pictures;
    for (const std::string& name : names) {
        const auto output = std::find_if(session.outputs.begin(), session.outputs.end(),
            [&](const std::unique_ptr<Output>& o) { return o->name == name; });
        if (output == session.outputs.end())
            continue;
        auto capture = std::make_unique<Capture>();
        capture->name = name;
        capture->shm = session.shm;
        // The null holds the place of the new object's id; the pointer flag and the output follow,
        // as in "nio".
        capture->frame = wl_proxy_marshal_flags(session.copier, kCaptureOutput, &kFrameInterface,
            wl_proxy_get_version(session.copier), 0, nullptr, int32_t(withPointer), (*output)->output);
        wl_proxy_add_dispatcher(capture->frame, frameEvent, nullptr, capture.get());
        session.captures.push_back(std::move(capture));
    }
    // The result is ignored on purpose: after a timeout or cancel the captures that are ready are
    // still used, and the reason left in why goes to the unfinished ones. With no captures it
    // returns at once.
    session.dispatchUntil(
        [&] {
            return std::all_of(session.captures.begin(), session.captures.end(),
                [](const std::unique_ptr<Capture>& c) { return c->ended(); });
        },
        deadline, cancel, why);
    std::string missing;
    for (const std::unique_ptr<Capture>& capture : session.captures) {
        QImage picture = capture->ready ? capture->picture() : QImage();
        if (!picture.isNull()) {
            pictures.emplace(capture->name, std::move(picture));
            continue;
        }
        // The capture's own failure comes first, then a copy that arrived but could not be read,
        // last the reason the wait ended.
        const std::string reason = !capture->failure.empty() ? capture->failure
            : capture->ready
            ? "its picture's format (" + std::to_string(capture->format) + ") is not read here"
            : *why;
        missing += (missing.empty() ? "" : "; ") + capture->name + ": " + reason;
    }
    // Names that matched no output got no capture, so they are added here, giving for example
    // "DP-1: given up; DP-9: no such output".
    for (const std::string& name : names)
        if (std::none_of(session.captures.begin(), session.captures.end(),
                [&](const std::unique_ptr<Capture>& c) { return c->name == name; }))
            missing += (missing.empty() ? "" : "; ") + name + ": no such output";
    if (!missing.empty())
        *why = missing;
    return pictures;
}

} // namespace kv
