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

void DArray::append(const void* elements, uint32_t n)
{
    const uint64_t needed = uint64_t(m_count) + n;
    if (needed >= m_capacity && std::max(n, m_growStep) > 0) {
        const uint64_t grown = uint64_t(m_capacity) + std::max(n, m_growStep);
        if (grown > UINT32_MAX)
            throw std::length_error("DArray: too many elements");
        auto block = std::make_unique_for_overwrite<uint8_t[]>(size_t(grown) * m_elementSize);
        if (const size_t bytes = size_t(m_count) * m_elementSize; bytes > 0)
            std::memcpy(block.get(), m_data.get(), bytes);
        m_data = std::move(block);
        m_capacity = uint32_t(grown);
    }
    if (const size_t bytes = size_t(n) * m_elementSize; bytes > 0)
        std::memcpy(m_data.get() + size_t(m_count) * m_elementSize, elements, bytes);
    m_count = uint32_t(needed);
}

} // namespace kv
