// DArray: a growable array of fixed-size elements, copied in by bytes.
//
// The array grows only when an append would fill it: when count + n reaches
// the capacity, the capacity grows by the larger of n and the grow step. So
// after every append the count is below the capacity (unless nothing was ever
// added with a grow step of 0). The array owns its block; running out of
// memory throws std::bad_alloc and leaves the array as it was. Freeing the
// array is dropping the pointer darray_create returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class DArray;

// A new array with count 0; the block is allocated only when the initial
// capacity is above 0.
std::unique_ptr<DArray> darray_create(uint32_t initialCapacity, uint32_t growStep, uint32_t elementSize);

// Appends n elements copied byte for byte from elements. Throws
// std::length_error when the count would pass the 32-bit range.
void darray_append(DArray& array, const void* elements, uint32_t n);

class DArray {
public:
    DArray(const DArray&) = delete;
    DArray& operator=(const DArray&) = delete;

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t elementSize() const { return m_elementSize; }
    uint32_t growStep() const { return m_growStep; }

    // The elements; null while the capacity is 0.
    const void* data() const { return m_data.get(); }
    // Element index (below count()).
    const void* at(uint32_t index) const { return m_data.get() + size_t(index) * m_elementSize; }

private:
    DArray(uint32_t initialCapacity, uint32_t growStep, uint32_t elementSize);
    friend std::unique_ptr<DArray> darray_create(uint32_t, uint32_t, uint32_t);
    friend void darray_append(DArray&, const void*, uint32_t);

    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_capacity;
    uint32_t m_elementSize;
    uint32_t m_growStep;
    uint32_t m_count = 0;
};

} // namespace kv
