/*
 * Keeps elements of one fixed size in a single owned byte block: append checks the room, moves to
 * a larger block when needed, then copies the new bytes behind the old ones.
 */
#include "core/util/darray.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kv {

DArray::DArray(uint32_t initialCapacity, uint32_t growStep, uint32_t elementSize)
    : m_capacity(initialCapacity)
    , m_elementSize(elementSize)
    , m_growStep(growStep)
{
    if (m_capacity > 0)
        m_data = std::make_unique_for_overwrite<uint8_t[]>(size_t(m_capacity) * m_elementSize);
}

std::unique_ptr<DArray> darray_create(uint32_t initialCapacity, uint32_t growStep, uint32_t elementSize)
{
    return std::unique_ptr<DArray>(new DArray(initialCapacity, growStep, elementSize));
}

void darray_append(DArray& a, const void* elements, uint32_t n)
{
    const uint64_t needed = uint64_t(a.m_count) + n;
    // With count 3, capacity 4, step 8 and n 1, needed reaches 4, so the block grows to 12.
    if (needed >= a.m_capacity && std::max(n, a.m_growStep) > 0) {
        const uint64_t grown = uint64_t(a.m_capacity) + std::max(n, a.m_growStep);
        if (grown > UINT32_MAX)
            throw std::length_error("DArray: too many elements");
        // The old block stays in place until the new one is filled, so a failed allocation leaves
        // the array unchanged.
        auto block = std::make_unique_for_overwrite<uint8_t[]>(size_t(grown) * a.m_elementSize);
        if (const size_t bytes = size_t(a.m_count) * a.m_elementSize; bytes > 0)
            std::memcpy(block.get(), a.m_data.get(), bytes);
        a.m_data = std::move(block);
        a.m_capacity = uint32_t(grown);
    }
    if (const size_t bytes = size_t(n) * a.m_elementSize; bytes > 0)
        std::memcpy(a.m_data.get() + size_t(a.m_count) * a.m_elementSize, elements, bytes);
    a.m_count = uint32_t(needed);
}

} // namespace kv
