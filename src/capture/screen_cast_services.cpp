/*
 * Wires the recording services to one screen cast source, which the grabber and cursor callbacks
 * share.
 */
#include "capture/screen_cast_services.h"

namespace kv {

CaptureServices screenCastCaptureServices(std::shared_ptr<ScreenCastSource> source)
{
    CaptureServices services;
    // The lambda's own shared_ptr copy keeps the source alive after this function has returned.
    services.openDxGrabber = [source] { return source->openGrabber(); };
    services.openDxGrabberUntil
        = [source](const Cancellation& cancel) { return source->openGrabber(&cancel); };
    services.openGdiGrabber = [] {
        return GrabberOpenResult { nullptr,
            "a Wayland session's screen is read through the screen cast only" };
    };
    services.openCursorSource = [source] { return source->openCursorSource(); };
    services.hookLibrary.clear();
    return services;
}

} // namespace kv
