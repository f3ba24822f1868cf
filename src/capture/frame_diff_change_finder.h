// Lets the movie operations of the document (cut of a time span,
// recompression) find changes with the capture's frame-differencing engine.
#pragma once

namespace kv {

// Installs a change finder (core/document/change_finder.h) that runs a
// FrameDiff of its own per call. Call at program start (and in tests) before
// the movie operations run.
void installFrameDiffChangeFinder();

} // namespace kv
