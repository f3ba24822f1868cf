// Comparing long byte sequences (files, movies, pictures) in tests: a
// failure names the sizes and the first differing offset with a few bytes
// around it in hex, instead of printing both sequences whole.
//
//   EXPECT_TRUE(kvtest::SameBytes(readFile(movie), expected));
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kvtest {

// Success when actual and expected hold the same bytes.
::testing::AssertionResult SameByteSpans(std::span<const uint8_t> actual, std::span<const uint8_t> expected);

// Any contiguous sequence of bytes or chars: std::vector<uint8_t>,
// std::string, arrays and the like.
template <typename A, typename E>::testing::AssertionResult SameBytes(const A& actual, const E& expected)
{
    auto bytes = [](const auto& c) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(*std::data(c))>>;
        static_assert(sizeof(T) == 1, "a sequence of bytes");
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(std::data(c)), std::size(c));
    };
    return SameByteSpans(bytes(actual), bytes(expected));
}

} // namespace kvtest
