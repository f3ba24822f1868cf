/*
 * Checks which event code a window message gets from the two mapping functions, one for the mouse
 * hook and one for the window hook, and that other messages get none. A button number reaches its
 * code in two steps: buttonReleaseMessage picks a message, and mouseHookEventCode turns that into
 * the code.
 */
#include "hook/mouse_codes.h"

#include "hook/kvsys.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(MouseCodes, MouseHookMapsMovesAndLeftRightReleases)
{
    struct Case {
        uint32_t message;
        std::optional<uint32_t> code;
    };
    const Case cases[] = {
        { KV_MSG_MOUSEMOVE, 0u },
        { KV_MSG_NCMOUSEMOVE, 0u },
        { KV_MSG_NCLBUTTONUP, 10u },
        { KV_MSG_NCRBUTTONUP, 10u },
        { KV_MSG_LBUTTONUP, 11u },
        { KV_MSG_RBUTTONUP, 11u },
        { KV_MSG_LBUTTONDOWN, std::nullopt },
        { KV_MSG_NCLBUTTONDOWN, std::nullopt },
        { KV_MSG_MBUTTONUP, std::nullopt },
        { KV_MSG_CHAR, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mouseHookEventCode(c.message), c.code) << std::hex << c.message;
}

TEST(MouseCodes, WindowHookMapsPressesDoubleClicksAndCharacters)
{
    // The two hooks number their events separately: 10 is a left double click here but a
    // non-client release in mouseHookEventCode, and 11 is a character here but a client-area
    // release there.
    EXPECT_EQ(windowHookEventCode(KV_MSG_NCLBUTTONDOWN), 7u);
    EXPECT_EQ(windowHookEventCode(KV_MSG_NCRBUTTONDBLCLK), 8u);
    EXPECT_EQ(windowHookEventCode(KV_MSG_RBUTTONDOWN), 9u);
    EXPECT_EQ(windowHookEventCode(KV_MSG_LBUTTONDBLCLK), 10u);
    EXPECT_EQ(windowHookEventCode(KV_MSG_CHAR), 11u);
    EXPECT_EQ(windowHookEventCode(KV_MSG_MOUSEMOVE), std::nullopt);
}

TEST(MouseCodes, ButtonReleaseGivesFrameOrClientCodeForLeftAndRightOnly)
{
    struct Case {
        unsigned button;
        bool overFrame;
        std::optional<uint32_t> code;
    };
    const Case cases[] = {
        { 1, true, 10u },
        { 1, false, 11u },
        { 3, true, 10u },
        { 3, false, 11u },
        { 2, false, std::nullopt }, // middle
        { 4, false, std::nullopt }, // wheel
        { 5, true, std::nullopt },
        { 8, false, std::nullopt }, // extra buttons
        { 9, true, std::nullopt },
    };
    for (const Case& c : cases) {
        auto message = buttonReleaseMessage(c.button, c.overFrame);
        // A button without a message and a message without a code both end as nullopt, so the
        // table does not tell them apart.
        std::optional<uint32_t> code = message ? mouseHookEventCode(*message) : std::nullopt;
        EXPECT_EQ(code, c.code) << "button " << c.button << " frame " << c.overFrame;
    }
}

} // namespace
} // namespace kv
