/*
 * Creates a DAMAGE object on the root window and empties it on request into an XFixes region that
 * is reused from call to call. open() checks both extensions before it creates either object,
 * takeDamage() reduces the region to one box, and the destructor gives both objects back to the
 * server.
 */
#include "platform/x11/x11_damage_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

namespace kv::x11 {

struct DamageWatch::Handles {
    Damage damage = 0;
    XserverRegion parts = 0;
    int eventBase = 0;
};

std::unique_ptr<DamageWatch> DamageWatch::open(std::shared_ptr<Connection> connection)
{
    Display* d = connection->display();
    auto handles = std::make_unique<Handles>();
    int errorBase = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(d, &handles->eventBase, &errorBase) || !XDamageQueryVersion(d, &major, &minor)
        || major < 1)
        return nullptr;
    int fixesEvent = 0, fixesError = 0;
    if (!XFixesQueryExtension(d, &fixesEvent, &fixesError) || !XFixesQueryVersion(d, &major, &minor)
        || major < 2)
        return nullptr;
    ErrorTrap trap(d);
    // Non-empty reports: at most one event between two takes.
    handles->damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportNonEmpty);
    handles->parts = XFixesCreateRegion(d, nullptr, 0);
    trap.sync();
    // Xlib makes the ids on the client side, so non-zero ids do not prove that the objects exist;
    // only the synced trap tells. It is still in place during the cleanup and catches the error of
    // destroying one that was never made.
    if (trap.errorCode() != 0 || !handles->damage || !handles->parts) {
        if (handles->damage)
            XDamageDestroy(d, handles->damage);
        if (handles->parts)
            XFixesDestroyRegion(d, handles->parts);
        return nullptr;
    }
    return std::unique_ptr<DamageWatch>(new DamageWatch(std::move(connection), std::move(handles)));
}

DamageWatch::DamageWatch(std::shared_ptr<Connection> connection, std::unique_ptr<Handles> handles)
    : m_connection(std::move(connection))
    , m_handles(std::move(handles))
{
}

DamageWatch::~DamageWatch()
{
    Display* d = m_connection->display();
    ErrorTrap trap(d);
    XDamageDestroy(d, m_handles->damage);
    XFixesDestroyRegion(d, m_handles->parts);
}

Rect DamageWatch::takeDamage(const Rect& area)
{
    Display* d = m_connection->display();
    Rect drawn = area;
    {
        ErrorTrap trap(d);
        // With None all the damage moves to parts and the object is left empty, ready to collect
        // for the next call.
        XDamageSubtract(d, m_handles->damage, None, m_handles->parts);
        int count = 0;
        XRectangle* rects = XFixesFetchRegion(d, m_handles->parts, &count);
        trap.answered();
        if (trap.errorCode() == 0 && (rects || count == 0)) {
            drawn = {};
            for (int i = 0; i < count; ++i) {
                const Rect r { rects[i].x, rects[i].y, rects[i].x + int(rects[i].width),
                    rects[i].y + int(rects[i].height) };
                // Clip first, then unite: for an area of 0 to 100 both ways, boxes at 10 to 20 and
                // at 500 to 510 give 10 to 20, where clipping their union would give 10 to 100.
                drawn = drawn.united(r.intersected(area));
            }
        }
        if (rects)
            XFree(rects);
    }
    // The reports themselves are not needed: drop them before they pile up.
    XEvent event;
    while (XCheckTypedEvent(d, m_handles->eventBase + XDamageNotify, &event)) { }
    return drawn;
}

} // namespace kv::x11
