// The pictures that sway's outputs show now, each taken whole through the
// compositor's screen copy protocol (wlr-screencopy, the way sway's own
// screen-cast portal takes them) on a Wayland connection of our own, so
// that a picture the portal shares can be matched to the output it came
// from (sway_outputs.h). Nothing else need be installed: the compositor
// offers the protocol to every client.
#pragma once

#include <QImage>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kv {

class Cancellation;

// The pictures (RGB32, upright) of the outputs named, by name; an output
// missing from the answer could not be taken (not there, or in a pixel
// format not read here), with the reason in why. display: the compositor's
// socket, a name in XDG_RUNTIME_DIR or a path; empty for WAYLAND_DISPLAY.
// withPointer: the pointer drawn into them, as into a cast that embeds it.
// Waits at most `limit` for the compositor, less when cancel is cancelled.
std::map<std::string, QImage> SwayOutputPictures(const std::vector<std::string>& names,
    const std::string& display, std::chrono::milliseconds limit, std::string* why,
    const Cancellation* cancel = nullptr, bool withPointer = false);

} // namespace kv
