// The occlusion tracker: which parts of the blocks placed so far still show.
//
// A recording paints a few rectangles per frame over what the earlier frames
// left. Blocks are added in time order, each with an owner (an object the
// tracker only compares, never dereferences or owns). The tracker keeps the
// still visible rectangles, each tagged with its owner, and after each block
// lists the earlier owners that the new block covered completely, so that a
// movie writer can remove them from its display list.
//
// Rectangles are in the caller's unit; a piece of zero width or height is
// never kept. Not thread-safe: a tracker belongs to the one thread that walks
// a recording.
#pragma once

#include "platform/geom.h"

#include <array>
#include <cstddef>
#include <vector>

namespace kv {

struct OcclusionPiece {
    Rect rect;
    const void* owner = nullptr;
};

// How a visible piece relates to a new rectangle; the numbers are the ones
// Classify returns.
enum OcclusionClass : int {
    OcclusionCovered = 1, // the rectangle covers the piece
    OcclusionInside = 2, // the rectangle lies strictly inside the piece
    OcclusionPartial = 3, // they overlap partly, or only touch
    OcclusionApart = 4, // no contact
};

class OcclusionTracker {
public:
    // A place in the piece list or the hidden list; 0 means none.
    using Position = size_t;

    // Adds a block painted over everything placed before it.
    void AddBlock(const Rect& rect, const void* owner);

    // The pieces from the newest: GetFirstPiece gives the first position (0 when
    // there is none); GetNextPieceOwner returns the owner there and moves on (0
    // after the last).
    Position GetFirstPiece() const { return m_pieces.size(); }
    const void* GetNextPieceOwner(Position& position) const;

    // The owners hidden so far, each reported once: after GetNextHidden has
    // returned the last one the list is emptied.
    Position GetFirstHidden() const { return m_hidden.empty() ? 0 : 1; }
    const void* GetNextHidden(Position& position);

    // The steps of AddBlock, for tests and for callers that walk rectangles
    // themselves.
    static OcclusionClass Classify(const Rect& piece, const Rect& rect);
    // The top band, left part, right part and bottom band of a piece around a
    // rectangle inside it.
    static std::array<Rect, 4> SplitAround(const Rect& piece, const Rect& rect);
    // The parts of a piece that a partly overlapping rectangle leaves, written
    // to out; returns their count plus one, or 0 when the piece stays as it is.
    // Parts may have zero width or height.
    static int SubtractOverlap(const Rect& piece, const Rect& rect, std::array<Rect, 3>& out);

    // The visible pieces, the newest first.
    std::vector<OcclusionPiece> pieces() const { return { m_pieces.rbegin(), m_pieces.rend() }; }
    size_t pieceCount() const { return m_pieces.size(); }

private:
    // The newest piece is at the back, so that adding one at the head of the
    // list is an append.
    std::vector<OcclusionPiece> m_pieces;
    std::vector<const void*> m_hidden;
};

} // namespace kv
