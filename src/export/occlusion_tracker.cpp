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
    OverlapClass x = overlapAxis(p.left, p.right, r.left, r.right);
    OverlapClass y = overlapAxis(p.top, p.bottom, r.top, r.bottom);
    int n = 0;
    auto put = [&](int32_t l, int32_t t, int32_t rr, int32_t b) { out[size_t(n++)] = { l, t, rr, b }; };

    switch (x) {
    case Spans:
        switch (y) {
        case Spans:
            break;
        case LowPart:
            put(p.left, r.bottom, p.right, p.bottom);
            break;
        case HighPart:
            put(p.left, p.top, p.right, r.top);
            break;
        case InsidePart:
            put(p.left, p.top, p.right, r.top);
            put(p.left, r.bottom, p.right, p.bottom);
            break;
        }
        break;
    case LowPart:
        switch (y) {
        case Spans:
            put(r.right, p.top, p.right, p.bottom);
            break;
        case LowPart:
            put(r.right, p.top, p.right, r.bottom);
            put(p.left, r.bottom, p.right, p.bottom);
            break;
        case HighPart:
            put(p.left, p.top, p.right, r.top);
            put(r.right, r.top, p.right, p.bottom);
            break;
        case InsidePart:
            put(p.left, p.top, r.right, r.top);
            put(r.right, p.top, p.right, p.bottom);
            put(p.left, r.bottom, r.right, p.bottom);
            break;
        }
        break;
    case HighPart:
        switch (y) {
        case Spans:
            put(p.left, p.top, r.left, p.bottom);
            break;
        case LowPart:
            put(p.left, p.top, r.left, p.bottom);
            put(r.left, r.bottom, p.right, p.bottom);
            break;
        case HighPart:
            put(p.left, p.top, p.right, r.top);
            put(p.left, r.top, r.left, p.bottom);
            break;
        case InsidePart:
            put(p.left, p.top, r.left, p.bottom);
            put(r.left, p.top, p.right, r.top);
            put(r.left, r.bottom, p.right, p.bottom);
            break;
        }
        break;
    case InsidePart:
        switch (y) {
        case Spans:
            put(p.left, p.top, r.left, p.bottom);
            put(r.right, p.top, p.right, p.bottom);
            break;
        case LowPart:
            put(p.left, p.top, r.left, r.bottom);
            put(r.right, p.top, p.right, r.bottom);
            put(p.left, r.bottom, p.right, p.bottom);
            break;
        case HighPart:
            put(p.left, p.top, p.right, r.top);
            put(p.left, r.top, r.left, p.bottom);
            put(r.right, r.top, p.right, p.bottom);
            break;
        case InsidePart:
            // Reached only when the rectangle lies within the piece and touches
            // its right or bottom edge; the piece stays.
            break;
        }
        break;
    }
    return n == 0 ? 0 : n + 1;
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
