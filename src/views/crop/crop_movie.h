// Cutting a recorded movie down to a rectangle: the crop that crop mode
// applies. GUI-free; runs on the calling thread and works on a copy.
#pragma once

#include "platform/geom.h"

#include <memory>
#include <string>

namespace kv {

class glimpser;

// A copy of the document cut to crop (movie pixels: (0, 0) is the top-left
// corner of the movie rectangle). In the copy the movie rectangle is crop ∩
// the movie rectangle and the capture rectangle crop ∩ the capture
// rectangle; every recorded block is cut to the new capture rectangle
// (blocks wholly inside keep their data untouched, blocks outside go), and
// frames left without blocks go with their times: the picture before them
// stays on show. Objects, the pointer track, stop flags and times keep their
// screen coordinates and times.
//
// Null, with the reason for the user in error (when given), without a
// document, when the rectangle misses the recording (also when its edges
// crossed), when a cut block cannot be read, or when memory runs out. The
// document is never changed.
std::unique_ptr<glimpser> CropMovie(const Rect& crop, const glimpser* document, std::string* error = nullptr);

// True when crop leaves the movie as it is: it takes in the whole movie
// rectangle and the whole capture rectangle. Crop mode then has nothing to do.
bool CropKeepsWholeMovie(const Rect& crop, const glimpser& document);

// The message for a crop rectangle that leaves nothing of the movie.
std::string EmptyCropMessage();

} // namespace kv
