/*
 * Pins down how the growable array made by darray_create(count, step, element size) picks its next
 * capacity. Appending runs the growth check first and then copies, so the tests read capacity,
 * count and data after each append to see which rule applied.
 */
#include "core/util/darray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace kv {
namespace {

TEST(DArray, GrowsWhenAnAppendWouldFillIt)
{
    auto a = darray_create(0, 16, sizeof(int));
    EXPECT_EQ(a->capacity(), 0u);
    EXPECT_EQ(a->data(), nullptr);
    // Capacity and count after each append of one element.
    for (int i = 0; i < 33; ++i) {
        // Room must stay strictly larger than the count: at i = 15 the count would reach 16, so
        // the capacity goes to 32, and at i = 31 to 48.
        darray_append(*a, &i, 1);
        const uint32_t expected = i < 15 ? 16 : i < 31 ? 32 : 48;
        ASSERT_EQ(a->capacity(), expected) << "after element " << i;
        ASSERT_LT(a->count(), a->capacity());
    }
    for (int i = 0; i < 33; ++i) {
        int v;
        std::memcpy(&v, a->at(uint32_t(i)), sizeof v);
        ASSERT_EQ(v, i);
    }
}

TEST(DArray, GrowsByTheLargerOfCountAndStep)
{
    std::vector<int> forty(40);
    std::iota(forty.begin(), forty.end(), 100);
    auto a = darray_create(10, 16, sizeof(int));
    darray_append(*a, forty.data(), 40);
    // 10 + max(40, 16) = 50.
    EXPECT_EQ(a->capacity(), 50u);
    EXPECT_EQ(a->count(), 40u);
    EXPECT_EQ(std::memcmp(a->data(), forty.data(), 40 * sizeof(int)), 0);
}

TEST(DArray, AppendingNothing)
{
    auto empty = darray_create(0, 16, 8);
    darray_append(*empty, nullptr, 0);
    // With no room at all, 0 + 0 already reaches the capacity of 0, so even an empty append
    // allocates one step.
    EXPECT_EQ(empty->capacity(), 16u);
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_NE(empty->data(), nullptr);

    auto some = darray_create(4, 16, 8);
    const void* block = some->data();
    darray_append(*some, nullptr, 0);
    EXPECT_EQ(some->capacity(), 4u);
    EXPECT_EQ(some->data(), block);

    auto noStep = darray_create(0, 0, 8);
    darray_append(*noStep, nullptr, 0);
    EXPECT_EQ(noStep->capacity(), 0u);
    EXPECT_EQ(noStep->data(), nullptr);
}

TEST(DArray, CountBeyond32BitsIsRefused)
{
    // Elements of zero bytes let the count approach 2^32 without any memory behind it.
    auto a = darray_create(0, 0, 0);
    darray_append(*a, nullptr, UINT32_MAX - 1);
    EXPECT_THROW(darray_append(*a, nullptr, 2), std::length_error);
    EXPECT_EQ(a->count(), UINT32_MAX - 1);
}

} // namespace
} // namespace kv
