/*
 * Checks the byte form of a hand-over request, written by the encoder and read by the parser. A
 * request is a four-byte message number; an open request adds a four-byte length and the bytes of
 * the path. The first test sends requests through both functions and cuts them at each shorter
 * length, the second gives the parser hand-made bytes that it must refuse.
 */
#include "shell/app/hand_over_request.h"
#include "shell/app/single_instance.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Builds an open request by hand, so that the length field need not match the bytes that follow
// it.
std::vector<uint8_t> openRequestWithLength(uint32_t length, std::string_view path)
{
    std::vector<uint8_t> bytes { 0xA6, 0x07, 0, 0 };
    // Low byte first: a length of 4 becomes 04 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(length >> (8 * i)));
    bytes.insert(bytes.end(), path.begin(), path.end());
    return bytes;
}

TEST(HandOverRequest, APathTravelsWithTheOpenRequestAndNothingElseDoes)
{
    const std::string path = "/home/u/Mes Projets/d\xC3\xA9mo.kvr";
    // File names are bytes: one written in a Latin-1 locale is no UTF-8.
    const std::string latin1 = "/home/u/caf\xE9.kvr", overlong = "/\xC0\xAF";
    // Control characters are legal in a name: it goes over as its bytes.
    const std::string controls = "/home/u/a\x1B[1m\tb\nc\x7F.kvr";
    // The longest path still accepted; one byte more is refused in the next test.
    const std::string longest(kMaxHandedOverPath, 'p');
    struct Case {
        uint32_t message;
        std::string path;
        size_t size;
    };
    const Case cases[] = {
        { instance::kOpenFile, path, 8 + path.size() }, { instance::kOpenFile, longest, 8 + longest.size() },
        { instance::kOpenFile, latin1, 8 + latin1.size() },
        { instance::kOpenFile, overlong, 8 + overlong.size() },
        { instance::kOpenFile, controls, 8 + controls.size() }, { instance::kBeginSlideShow, "", 4 },
        { instance::kEndSlideShow, "", 4 },
        { 0x799, "", 4 }, // unknown numbers read; the instance refuses them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::vector<uint8_t> bytes = EncodeHandOverRequest(c.message, c.path);
        // A path of 10 bytes would give 4 + 4 + 10 = 18.
        ASSERT_EQ(bytes.size(), c.size);
        // Every shorter prefix waits for more.
        for (size_t n = 0; n < bytes.size(); ++n)
            ASSERT_EQ(ParseHandOverRequest(bytes.data(), n).status, HandOverRequestBytes::Incomplete) << n;
        const HandOverRequestBytes read = ParseHandOverRequest(bytes.data(), bytes.size());
        EXPECT_EQ(read.status, HandOverRequestBytes::Complete);
        EXPECT_EQ(read.message, c.message);
        EXPECT_EQ(read.path, c.path);
        EXPECT_EQ(read.used, c.size);
    }
}

TEST(HandOverRequest, AnOpenRequestWhosePathDoesNotReadIsRefused)
{
    // The oversized lengths come without any path bytes: Invalid instead of Incomplete shows that
    // the length is judged as soon as it is there. The string_view lengths keep the zero bytes in
    // the path.
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        { openRequestWithLength(0, ""), "no path" },
        { openRequestWithLength(uint32_t(kMaxHandedOverPath + 1), ""),
            "too long, refused before it arrives" },
        { openRequestWithLength(0xFFFFFFFF, ""), "length past any buffer" },
        { openRequestWithLength(4, std::string_view("/a\0b", 4)), "a zero byte, which no name holds" },
        { openRequestWithLength(2, std::string_view("/\0", 2)), "a zero byte at the end" },
    };
    for (const auto& [bytes, why] : cases)
        EXPECT_EQ(ParseHandOverRequest(bytes.data(), bytes.size()).status, HandOverRequestBytes::Invalid)
            << why;
}

} // namespace
} // namespace kv
