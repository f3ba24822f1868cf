/*
 * Reports where the pointer is and which shape it has, and keeps a copy of each shape it has met.
 * current() asks the X server through XFixes and uses the cursor's serial as the handle; the first
 * time it sees a serial, it stores the picture and whether the shape is a text cursor. image() and
 * isIBeam() answer from that store alone, so they know a handle only after current() has met it.
 * One mutex covers the store and the queries current() makes.
 */
#include "platform/cursor_source.h"

#include "platform/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace kv {
namespace {

// Pointer names the cursor themes give the text-insertion shape.
bool isTextCursorName(const char* name)
{
    return name && (!std::strcmp(name, "xterm") || !std::strcmp(name, "text") || !std::strcmp(name, "ibeam"));
}

class X11CursorSource : public CursorSource {
public:
    explicit X11CursorSource(std::shared_ptr<x11::Connection> connection)
        : m_connection(std::move(connection))
    {
    }

    std::optional<PointerState> current() override
    {
        std::lock_guard guard(m_lock);
        Display* display = m_connection->display();
        XFixesCursorImage* cursor = XFixesGetCursorImage(display);
        if (!cursor)
            return std::nullopt;
        PointerState state { { cursor->x, cursor->y }, cursor->cursor_serial };
        // A shape is copied once per serial; later calls with the same serial only report the
        // position. The copy must come before XFree, which releases the pixels and the name along
        // with the struct.
        if (!m_images.count(state.handle))
            snapshot(*cursor);
        XFree(cursor);
        return state;
    }

    std::optional<CursorImage> image(uint64_t handle) const override
    {
        std::lock_guard guard(m_lock);
        auto it = m_images.find(handle);
        if (it == m_images.end())
            return std::nullopt;
        return it->second;
    }

    bool isIBeam(uint64_t handle) const override
    {
        std::lock_guard guard(m_lock);
        return m_ibeams.count(handle) != 0;
    }

    int shapeCount() const override
    {
        std::lock_guard guard(m_lock);
        return int(m_images.size());
    }

private:
    void snapshot(const XFixesCursorImage& cursor)
    {
        // Xlib hands the ARGB pixels over as longs.
        std::vector<uint32_t> argb(size_t(cursor.width) * cursor.height);
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = uint32_t(cursor.pixels[i]);
        auto picture
            = CursorImage::fromArgb32(cursor.width, cursor.height, argb.data(), { cursor.xhot, cursor.yhot });
        // A picture that cannot be built is stored as the arrow, so the handle still resolves and
        // is not converted again on each call.
        m_images.emplace(cursor.cursor_serial, picture ? std::move(*picture) : CursorImage::arrow());
        if (isTextCursorName(cursor.name))
            m_ibeams.insert(cursor.cursor_serial);
    }

    std::shared_ptr<x11::Connection> m_connection;
    mutable std::mutex m_lock;
    std::map<uint64_t, CursorImage> m_images;
    std::set<uint64_t> m_ibeams;
};

} // namespace

std::unique_ptr<CursorSource> openX11CursorSource(const std::string& displayName, std::string* error)
{
    auto fail = [&](const char* why) -> std::unique_ptr<CursorSource> {
        if (error)
            *error = why;
        return nullptr;
    };
    auto connection = x11::Connection::open(displayName);
    if (!connection)
        return fail("cannot open the display");
    int event = 0, errorBase = 0, major = 0, minor = 0;
    // Version 2 is the first whose cursor images carry a name, which isIBeam() depends on.
    if (!XFixesQueryExtension(connection->display(), &event, &errorBase)
        || !XFixesQueryVersion(connection->display(), &major, &minor) || major < 2)
        return fail("the display has no XFixes 2");
    return std::make_unique<X11CursorSource>(std::move(connection));
}

} // namespace kv
