// The movie's geometry dialogs without windows: the canvas (the movie
// rectangle around the recorded area) grown or shrunk about an anchor cell,
// the arrows the anchor grid shows, and the linked fields of the movie-size
// dialog. Rectangles are screen coordinates, sizes and changes pixels.
#pragma once

#include "platform/geom.h"

#include <string>
#include <string_view>

namespace kv {

class glimpser;

// The canvas that holds the recording: the union of the movie rectangle and
// the capture rectangle.
Rect FitCanvas(const Rect& movie, const Rect& capture);

// The movie rectangle grown by width change W and height change H (negative
// shrinks) about the anchor cell (0 to 8 in reading order: 0 top-left, 4
// centre, 8 bottom-right): a side next to the anchor stays, the opposite side
// moves by the whole change, and for a centred anchor each side moves by half
// the change (truncated toward zero). Anchors outside 0 to 8 count as 0.
Rect AnchoredCanvas(const Rect& movie, int anchor, int W, int H);

// Changes the document's canvas: the canvas is fitted, grown about the
// anchor and kept only when it still holds the whole recording, then fitted
// again. False, with the canvas only fitted, when the new canvas would cut
// the recording. The objects keep their places over the recording and the
// document stays the same one, so this is no undo step and leaves the undo
// lists as they are: undoing an object edit after it keeps the new canvas.
bool ApplyCanvasSize(glimpser& document, int anchor, int W, int H);

// The message for a canvas that would cut the recording.
std::string CanvasTooSmallMessage();

// The picture cell `cell` of the anchor grid shows for the anchor and the
// changes: 0 up-left, 1 up, 2 up-right, 3 left, 4 right, 5 down-left, 6 down,
// 7 down-right (7 - i points the opposite way), 9 for none. Growing, arrows
// point away from the anchor; shrinking, toward it; when one side grows and
// the other shrinks, the diagonal arrows are left out and the shrinking
// direction's arrows point toward the anchor.
int CanvasArrowPicture(int anchor, int cell, int W, int H);

// "+7", "+0", "-12": a change as the dialog shows it.
std::string CanvasChangeText(int change);

// A number typed into a dialog's field: decimal, 0 when it is not a number.
int DialogNumber(std::string_view text);

// The movie-size dialog's four fields; percentages refer to the base size
// (the recorded area when the dialog opened).
struct ScaleFields {
    int width = 0;
    int height = 0;
    int widthPercent = 100;
    int heightPercent = 100;
};

// The fields after the user typed into one of them; with constrain on, the
// other side follows so that the proportions stay.
ScaleFields ScaleWidthTyped(ScaleFields f, Size base, int width, bool constrain);
ScaleFields ScaleHeightTyped(ScaleFields f, Size base, int height, bool constrain);
ScaleFields ScaleWidthPercentTyped(ScaleFields f, Size base, int percent, bool constrain);
ScaleFields ScaleHeightPercentTyped(ScaleFields f, Size base, int percent, bool constrain);

// A movie size the resize accepts: each side 2 to 4096 pixels.
bool IsMovieSizeAccepted(int width, int height);

} // namespace kv
