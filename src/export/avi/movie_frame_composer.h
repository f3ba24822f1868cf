// MovieFrameComposer: the pictures of a project as its exported movie shows
// them, for the AVI and GIF exports. It keeps the recorded picture (every
// recorded frame painted so far, over black) and composes from it the frame
// at a time: the annotation objects of the movie scene visible then, bottom
// layer first, and on request the recorded pointer at its interpolated
// position. Pixels are those of the capture rectangle: recorded pixel
// (capture left, capture top) is (0, 0); what lies outside is cut off.
//
// Threads: one thread uses a composer; the project must not change while it
// does (an export works on its own copy). Objects are drawn through the
// calling thread's current renderer, restored afterwards.
#pragma once

#include "platform/dib.h"
#include "platform/geom.h"

#include <cstdint>
#include <memory>

namespace kv {

class Surface;
class glimpser;
class rect_item;

class MovieFrameComposer {
public:
    MovieFrameComposer(glimpser& project, bool withPointer);
    ~MovieFrameComposer();
    MovieFrameComposer(const MovieFrameComposer&) = delete;
    MovieFrameComposer& operator=(const MovieFrameComposer&) = delete;

    // False when the capture rectangle is empty or its pictures cannot be
    // made; nothing else may be called then.
    bool ok() const { return m_frame != nullptr; }
    Size size() const { return m_size; }

    // Paints the blocks of a recorded frame onto the recorded picture; false
    // when a block did not decode (it is left out).
    bool PaintRecordedFrame(const rect_item& frame);

    // The frame at time t (ms on the recording clock): the recorded picture,
    // the objects and the pointer. 24 bits; valid until the next call.
    const Dib& Compose(uint32_t t);

    // The recorded picture alone, 24-bit rows top first (blue, green, red).
    const Surface& recordedPicture() const { return *m_picture; }

private:
    void DrawObjects(uint32_t t);
    void DrawPointer(uint32_t t);

    glimpser& m_project;
    bool m_withPointer;
    Size m_size;
    std::unique_ptr<Surface> m_picture;
    std::unique_ptr<Dib> m_frame;
};

// Where the pointer is at time t between the samples around it: on the
// straight line from p (at tp) to n (at tn), fractions cut toward zero; at p
// when there is no later sample or both times are equal.
Point InterpolatePointer(Point p, uint32_t tp, const Point* n, uint32_t tn, uint32_t t);

} // namespace kv
