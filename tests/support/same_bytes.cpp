/*
 * Finds the first offset at which two byte spans part and, on a mismatch, builds a message with a
 * short hex window from each. The spans are equal only if the common prefix matches and the sizes
 * agree.
 */
#include "support/same_bytes.h"

#include <algorithm>
#include <cstdio>

namespace kvtest {
namespace {

constexpr size_t kContext = 8; // bytes shown on each side of the difference

// The bytes from..to in hex, the one at mark in brackets.
std::string hexAround(std::span<const uint8_t> bytes, size_t from, size_t to, size_t mark)
{
    std::string out;
    char text[8];
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, i == mark ? "[%02X]" : "%02X", bytes[i]);
        if (!out.empty())
            out += ' ';
        out += text;
    }
    if (mark >= bytes.size())
        out += out.empty() ? "[end]" : " [end]";
    return out;
}

} // namespace

::testing::AssertionResult SameByteSpans(std::span<const uint8_t> actual, std::span<const uint8_t> expected)
{
    const size_t common = std::min(actual.size(), expected.size());
    // This form of mismatch does not bound the second range, so the first is cut to the common
    // length.
    const size_t at
        = size_t(std::mismatch(actual.begin(), actual.begin() + ptrdiff_t(common), expected.begin()).first
            - actual.begin());
    if (at == common && actual.size() == expected.size())
        return ::testing::AssertionSuccess();
    // Keeps the unsigned subtraction from wrapping near the start. Offset 100000 gives 99992 up to
    // but not including 100009, 17 bytes; offset 3 starts at 0.
    const size_t from = at > kContext ? at - kContext : 0;
    const size_t to = at + kContext + 1;
    char where[40];
    std::snprintf(where, sizeof where, "%zu (0x%zx)", at, at);
    return ::testing::AssertionFailure()
        << actual.size() << " bytes where " << expected.size()
        << " were expected; first difference at offset " << where
        << "\n  actual:   " << hexAround(actual, from, to, at)
        << "\n  expected: " << hexAround(expected, from, to, at) << "\n  (from offset " << from << ")";
}

} // namespace kvtest
