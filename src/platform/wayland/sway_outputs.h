// Where the monitor that sway's screen-cast portal shares lies on the
// desktop. The portal (xdg-desktop-portal-wlr) names no place for it: its
// stream is said to lie at the desktop's corner, as large as the monitor's
// own pixels. sway itself knows every output (its GET_OUTPUTS answer on its
// command socket, see sway_ipc.h): the shared one is the output whose pixels
// make the picture's size; of several such, the one the portal's own
// configuration names, where it shares a named output without asking, else
// the one whose own picture now is the shared picture (the user chose it in
// the portal's chooser).
#pragma once

#include "platform/geom.h"

#include <QImage>

#include <chrono>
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

// Which of the outputs' own pictures the shared picture is: the one that
// differs from it in the fewest pixels. The shared picture may be a moment
// older than theirs (a window since gone over it): the shared output's own
// picture still differs from it least, as the others differ in that place
// too. None where two are as close (outputs that show the same), where one
// of them is missing (null) or of another size, or where there are none.
std::optional<size_t> ClosestPicture(const QImage& shared, const std::vector<QImage>& pictures);

class Cancellation;

// The output of a shared picture, asked of the sway this program runs on.
struct SwayCastAnswer {
    std::optional<SwayOutput> output;
    // Several of sway's outputs may have made the picture, and neither the
    // portal's configuration nor their pictures tell which: the picture
    // lies on one of them, but on which is not known. why then says so in
    // words for the user, naming none of them.
    bool undecided = false;
    // Why no output was found.
    std::string why;
};

// The output `picture` (RGB32, of the portal's stream) came from: asked of
// the sway this program runs on (SWAYSOCK), of the portal's configuration
// file where the desktop portal looks for it, and where that does not tell,
// of the outputs' own pictures (sway_outputs_pictures.h). No output, and
// not undecided, elsewhere than on sway, when sway does not answer in time
// or has no output of the picture's size. withPointer: the cast draws the
// pointer into its picture. Any thread; it waits at most `limit` for sway,
// less when cancel is cancelled.
SwayCastAnswer SwayCastOutputNow(const QImage& picture, bool withPointer,
    const Cancellation* cancel = nullptr, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace kv
