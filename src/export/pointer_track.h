// The recorded pointer in an exported movie. Every pointer shape of the
// project's cursor track becomes one picture with a depth of its own above
// everything else; on every frame where the pointer moves, the picture of the
// current shape is removed and placed again at the pointer's position. With
// the project's "Smooth mouse track" option the frames between two samples
// get positions on the straight line between them. A project with a pointer
// style shows that one picture (images/cur<N>_0.tga, its tip at 17, 6) for
// every shape.
//
// Runs on the export's worker thread, after the annotation objects.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

class glimpser;
struct SwfExportState;

// Where the tip of a pointer-style picture lies in the picture, pixels.
inline constexpr Point kCursorStyleTip { 17, 6 };

// The pass. Nothing when the track's pointer is hidden (no progress steps
// either); otherwise one progress step per sample.
void AddPointerTrack(SwfExportState& s, glimpser& project);

} // namespace kv
