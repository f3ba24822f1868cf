// Where the monitor that sway's screen-cast portal shares lies on the
// desktop. The portal (xdg-desktop-portal-wlr) names no place for it: its
// stream is said to lie at the desktop's corner, as large as the monitor's
// own pixels. sway itself knows every output (its GET_OUTPUTS answer on its
// command socket, see sway_ipc.h): the shared one is the output whose pixels
// make the picture's size; of several such, the one the portal's own
// configuration names, where it shares a named output without asking.
#pragma once

#include "platform/geom.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// One active output of sway's.
struct SwayOutput {
    std::string name;
    Rect rect; // on the desktop, in its logical pixels
    Size pixels; // of its picture, as turned on the desktop
    bool focused = false;

    friend bool operator==(const SwayOutput&, const SwayOutput&) = default;
};

// The active outputs of a GET_OUTPUTS answer; none for an answer that is not
// a list of outputs.
std::vector<SwayOutput> SwayOutputsOf(std::string_view json);

// The output that the portal's configuration (the text of its file) has it
// share without asking: output_name where chooser_type is none; empty
// otherwise.
std::string PortalWlrConfiguredOutput(std::string_view config);

// The output whose picture is `pixels` large: the only such, else the one
// named `configured`; none when no output or several fit and the name does
// not tell.
std::optional<SwayOutput> SwayCastOutput(
    const std::vector<SwayOutput>& outputs, Size pixels, const std::string& configured);

// The same, asked of the sway this program runs on (SWAYSOCK) and of the
// portal's configuration file where the desktop portal looks for it. None,
// with the reason in why, elsewhere or when sway does not answer in time.
// Any thread; it waits at most SwayIpc's exchange limit.
std::optional<SwayOutput> SwayCastOutputNow(Size pixels, std::string* why);

} // namespace kv
