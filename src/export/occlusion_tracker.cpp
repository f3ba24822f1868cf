#include "export/occlusion_tracker.h"

#include <unordered_set>

namespace kv {

namespace {

enum AxisClass { Apart, Covering, Inside, OneSide };

AxisClass classifyAxis(int32_t pLow, int32_t pHigh, int32_t rLow, int32_t rHigh)
{
    // Touching edges are not apart: the caller's walk treats them as partial
    // and takes nothing away.
    if (pHigh < rLow || pLow > rHigh)
        return Apart;
    if (rLow <= pLow && pHigh <= rHigh)
        return Covering;
    if (pLow < rLow && rHigh < pHigh)
        return Inside;
    return OneSide;
}

// How the rectangle meets the piece on one axis when they overlap partly.
enum OverlapClass { Spans, LowPart, HighPart, InsidePart };

OverlapClass overlapAxis(int32_t pLow, int32_t pHigh, int32_t rLow, int32_t rHigh)
{
    if (rLow > pLow)
        return rHigh > pHigh ? HighPart : InsidePart;
    return rHigh > pHigh ? Spans : LowPart;
}

// The pieces a partly overlapping rectangle leaves of a piece, by how it meets
// the piece on the x axis (rows) and the y axis (columns). Each edge is taken
// from the piece (P) or the rectangle (R).
enum Edge : uint8_t { Pl, Pt, Pr, Pb, Rl, Rt, Rr, Rb };
struct OverlapCell {
    int count;
    std::array<std::array<Edge, 4>, 3> pieces;
};
// clang-format off
constexpr OverlapCell kOverlapTable[4][4] = {
    // x spans
    { { 0, {} },
      { 1, { { { Pl, Rb, Pr, Pb } } } },
      { 1, { { { Pl, Pt, Pr, Rt } } } },
      { 2, { { { Pl, Pt, Pr, Rt }, { Pl, Rb, Pr, Pb } } } } },
    // x left part
    { { 1, { { { Rr, Pt, Pr, Pb } } } },
      { 2, { { { Rr, Pt, Pr, Rb }, { Pl, Rb, Pr, Pb } } } },
      { 2, { { { Pl, Pt, Pr, Rt }, { Rr, Rt, Pr, Pb } } } },
      { 3, { { { Pl, Pt, Rr, Rt }, { Rr, Pt, Pr, Pb }, { Pl, Rb, Rr, Pb } } } } },
    // x right part
    { { 1, { { { Pl, Pt, Rl, Pb } } } },
      { 2, { { { Pl, Pt, Rl, Pb }, { Rl, Rb, Pr, Pb } } } },
      { 2, { { { Pl, Pt, Pr, Rt }, { Pl, Rt, Rl, Pb } } } },
      { 3, { { { Pl, Pt, Rl, Pb }, { Rl, Pt, Pr, Rt }, { Rl, Rb, Pr, Pb } } } } },
    // x inside
    { { 2, { { { Pl, Pt, Rl, Pb }, { Rr, Pt, Pr, Pb } } } },
      { 3, { { { Pl, Pt, Rl, Rb }, { Rr, Pt, Pr, Rb }, { Pl, Rb, Pr, Pb } } } },
      { 3, { { { Pl, Pt, Pr, Rt }, { Pl, Rt, Rl, Pb }, { Rr, Rt, Pr, Pb } } } },
      // Reached only when the rectangle lies within the piece and touches its
      // right or bottom edge: the piece stays.
      { 0, {} } },
};
// clang-format on

bool hasArea(const Rect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

} // namespace

OcclusionClass OcclusionTracker::Classify(const Rect& p, const Rect& r)
{
    AxisClass x = classifyAxis(p.left, p.right, r.left, r.right);
    AxisClass y = classifyAxis(p.top, p.bottom, r.top, r.bottom);
    if (x == Apart || y == Apart)
        return OcclusionApart;
    if (x == Covering && y == Covering)
        return OcclusionCovered;
    if (x == Inside && y == Inside)
        return OcclusionInside;
    return OcclusionPartial;
}

std::array<Rect, 4> OcclusionTracker::SplitAround(const Rect& p, const Rect& r)
{
    return { {
        { p.left, p.top, p.right, r.top },
        { p.left, r.top, r.left, r.bottom },
        { r.right, r.top, p.right, r.bottom },
        { p.left, r.bottom, p.right, p.bottom },
    } };
}

int OcclusionTracker::SubtractOverlap(const Rect& p, const Rect& r, std::array<Rect, 3>& out)
{
    const int32_t value[] = { p.left, p.top, p.right, p.bottom, r.left, r.top, r.right, r.bottom };
    const OverlapCell& cell = kOverlapTable[overlapAxis(p.left, p.right, r.left, r.right)]
                                           [overlapAxis(p.top, p.bottom, r.top, r.bottom)];
    for (int i = 0; i < cell.count; ++i) {
        const auto& e = cell.pieces[size_t(i)];
        out[size_t(i)] = { value[e[0]], value[e[1]], value[e[2]], value[e[3]] };
    }
    return cell.count == 0 ? 0 : cell.count + 1;
}

void OcclusionTracker::AddBlock(const Rect& rect, const void* owner)
{
    const size_t oldCount = m_pieces.size();
    m_pieces.push_back({ rect, owner });

    std::vector<bool> removed(oldCount, false);
    // Owners that lost a piece, in the order the walk (from the head) met them.
    std::vector<const void*> losers;
    std::unordered_set<const void*> loserSet;
    auto remove = [&](size_t i) {
        removed[i] = true;
        if (loserSet.insert(m_pieces[i].owner).second)
            losers.push_back(m_pieces[i].owner);
    };
    auto addPiece = [&](const Rect& r, const void* pieceOwner) {
        if (hasArea(r))
            m_pieces.push_back({ r, pieceOwner });
    };

    // The piece at i keeps its bottom band; the other bands become new pieces.
    auto splitAround = [&](size_t i, const Rect& p) {
        const void* pieceOwner = m_pieces[i].owner;
        std::array<Rect, 4> parts = SplitAround(p, rect);
        addPiece(parts[0], pieceOwner);
        addPiece(parts[1], pieceOwner);
        addPiece(parts[2], pieceOwner);
        if (hasArea(parts[3]))
            m_pieces[i].rect = parts[3];
        else
            remove(i);
    };

    // From the old head towards the tail; pieces added during the walk sit
    // beyond oldCount and are never visited.
    for (size_t i = oldCount; i-- > 0;) {
        const Rect p = m_pieces[i].rect;
        const void* pieceOwner = m_pieces[i].owner;
        switch (Classify(p, rect)) {
        case OcclusionCovered:
            remove(i);
            break;
        case OcclusionInside:
            splitAround(i, p);
            break;
        case OcclusionPartial: {
            std::array<Rect, 3> parts;
            int n = SubtractOverlap(p, rect, parts);
            if (n <= 0) {
                // The rectangle lies within the piece and touches its right or
                // bottom edge: the piece keeps only what is around it.
                if (!rect.intersected(p).isEmpty())
                    splitAround(i, p);
                break;
            }
            if (hasArea(parts[0]))
                m_pieces[i].rect = parts[0];
            else
                remove(i);
            if (n > 2)
                addPiece(parts[1], pieceOwner);
            if (n > 3)
                addPiece(parts[2], pieceOwner);
            break;
        }
        case OcclusionApart:
            break;
        }
    }

    if (losers.empty())
        return;
    std::vector<OcclusionPiece> kept;
    kept.reserve(m_pieces.size());
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (i < oldCount && removed[i])
            continue;
        kept.push_back(m_pieces[i]);
        loserSet.erase(m_pieces[i].owner);
    }
    m_pieces = std::move(kept);
    // What is left of the set are the owners without a piece.
    for (const void* o : losers) {
        if (loserSet.count(o))
            m_hidden.push_back(o);
    }
}

const void* OcclusionTracker::GetNextPieceOwner(Position& position) const
{
    if (position == 0 || position > m_pieces.size()) {
        position = 0;
        return nullptr;
    }
    const void* owner = m_pieces[position - 1].owner;
    --position;
    return owner;
}

const void* OcclusionTracker::GetNextHidden(Position& position)
{
    if (position == 0 || position > m_hidden.size()) {
        position = 0;
        return nullptr;
    }
    const void* owner = m_hidden[position - 1];
    if (position < m_hidden.size()) {
        ++position;
    } else {
        position = 0;
        m_hidden.clear();
    }
    return owner;
}

} // namespace kv
