/*
 * Allocates and frees the blocks behind the path owners, giving each back through the libart
 * function that goes with its allocation; arrays built here are terminated from the start.
 */
#include "core/render/art_path.h"

#include <libart_lgpl/art_misc.h>

#include <cstring>
#include <new>

namespace kv {

void ArtFreeDeleter::operator()(void* block) const
{
    art_free(block);
}

void RenderedPath::Deleter::operator()(ArtSVP* svp) const
{
    art_svp_free(svp);
}

template <class Element> ArtPathArray<Element> ArtPathArray<Element>::allocate(size_t count)
{
    // The extra element is the sentinel, so a count of 0 still yields a real block: an empty path
    // differs from a null one.
    auto* block = static_cast<Element*>(art_alloc((count + 1) * sizeof(Element)));
    if (!block)
        throw std::bad_alloc();
    std::memset(static_cast<void*>(block), 0, (count + 1) * sizeof(Element));
    // ART_END is not zero, so clearing alone would leave every element reading as ART_MOVETO.
    for (size_t i = 0; i <= count; ++i)
        block[i].code = ART_END;
    ArtPathArray path;
    path.m_block.reset(block);
    path.m_capacity = count;
    return path;
}

template <class Element>
ArtPathArray<Element> ArtPathArray<Element>::copyOf(std::span<const Element> elements)
{
    size_t n = 0;
    while (n < elements.size() && elements[n].code != ART_END)
        ++n;
    ArtPathArray path = allocate(n);
    if (n > 0)
        std::memcpy(static_cast<void*>(path.data()), elements.data(), n * sizeof(Element));
    return path;
}

template class ArtPathArray<ArtVpath>;
template class ArtPathArray<ArtBpath>;

} // namespace kv
