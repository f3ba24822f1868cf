// Owners of the renderer's libart allocations: straight-line paths
// (ArtVpath arrays), curve paths (ArtBpath arrays) and rendered paths
// (sorted vector paths, ArtSVP). Each is move-only and frees its block with
// the libart function that matches the allocation.
//
// Path arrays always end in an ART_END element. An array made by allocate()
// keeps one more ART_END behind its count elements, so a caller that fills
// every element cannot make libart read past the block.
//
// Element codes as the libart headers define them: ART_MOVETO 0 (starts a
// closed sub-path), ART_MOVETO_OPEN 1, ART_CURVETO 2 (cubic: x1,y1 and x2,y2
// are the control points, x3,y3 the end), ART_LINETO 3, ART_END 4.
#pragma once

#include <libart_lgpl/art_bpath.h>
#include <libart_lgpl/art_point.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>

#include <cstddef>
#include <memory>
#include <span>

namespace kv {

struct ArtFreeDeleter {
    void operator()(void* block) const;
};

template <class Element> class ArtPathArray {
public:
    ArtPathArray() = default;
    // Takes ownership of a block that libart allocated and terminated.
    static ArtPathArray adopt(Element* block)
    {
        ArtPathArray path;
        path.m_block.reset(block);
        path.m_capacity = countUntilEnd(block);
        return path;
    }
    // count elements, each zeroed with code ART_END, plus the closing sentinel.
    static ArtPathArray allocate(size_t count);
    // A copy of the elements up to (not including) the first ART_END, terminated.
    static ArtPathArray copyOf(std::span<const Element> elements);

    explicit operator bool() const { return m_block != nullptr; }
    Element* data() { return m_block.get(); }
    const Element* data() const { return m_block.get(); }
    // Elements before the first ART_END.
    size_t size() const { return m_block ? countUntilEnd(m_block.get(), m_capacity) : 0; }
    // Elements that may be written: allocate's count, or size() for an adopted block.
    size_t capacity() const { return m_capacity; }
    Element& operator[](size_t i) { return m_block.get()[i]; }
    const Element& operator[](size_t i) const { return m_block.get()[i]; }
    std::span<const Element> elements() const { return { data(), size() }; }

    void reset()
    {
        m_block.reset();
        m_capacity = 0;
    }

private:
    static size_t countUntilEnd(const Element* block, size_t limit = size_t(-1))
    {
        size_t n = 0;
        while (block && n < limit && block[n].code != ART_END)
            ++n;
        return n;
    }

    std::unique_ptr<Element, ArtFreeDeleter> m_block;
    size_t m_capacity = 0;
};

// A straight-line path: (code, x, y) elements.
using VecPath = ArtPathArray<ArtVpath>;
// A curve path: (code, x1, y1, x2, y2, x3, y3) elements.
using BezPath = ArtPathArray<ArtBpath>;

extern template class ArtPathArray<ArtVpath>;
extern template class ArtPathArray<ArtBpath>;

// A sorted vector path, ready to fill and hit-test.
class RenderedPath {
public:
    RenderedPath() = default;
    static RenderedPath adopt(ArtSVP* svp)
    {
        RenderedPath path;
        path.m_svp.reset(svp);
        return path;
    }
    explicit operator bool() const { return m_svp != nullptr; }
    const ArtSVP* get() const { return m_svp.get(); }
    void reset() { m_svp.reset(); }

private:
    struct Deleter {
        void operator()(ArtSVP* svp) const;
    };
    std::unique_ptr<ArtSVP, Deleter> m_svp;
};

} // namespace kv
