/*
 * Translates X button releases into message numbers and message numbers into event codes through
 * fixed tables; an empty result tells the caller to report nothing.
 */
#include "hook/mouse_codes.h"

#include "hook/kvsys.h"

namespace kv {

std::optional<uint32_t> mouseHookEventCode(uint32_t message)
{
    switch (message) {
    case KV_MSG_MOUSEMOVE:
    case KV_MSG_NCMOUSEMOVE:
        return KV_MOUSE_MOVE;
    case KV_MSG_NCLBUTTONUP:
    case KV_MSG_NCRBUTTONUP:
        return KV_MOUSE_NC_BUTTON_UP;
    case KV_MSG_LBUTTONUP:
    case KV_MSG_RBUTTONUP:
        return KV_MOUSE_BUTTON_UP;
    default:
        return std::nullopt;
    }
}

// These codes overlap with the mouse hook's: 10 is a double click here but a frame release there,
// so a code means nothing without its table.
std::optional<uint32_t> windowHookEventCode(uint32_t message)
{
    switch (message) {
    case KV_MSG_NCLBUTTONDOWN:
    case KV_MSG_NCRBUTTONDOWN:
        return 7;
    case KV_MSG_NCLBUTTONDBLCLK:
    case KV_MSG_NCRBUTTONDBLCLK:
        return 8;
    case KV_MSG_LBUTTONDOWN:
    case KV_MSG_RBUTTONDOWN:
        return 9;
    case KV_MSG_LBUTTONDBLCLK:
    case KV_MSG_RBUTTONDBLCLK:
        return 10;
    case KV_MSG_CHAR:
        return 11;
    default:
        return std::nullopt;
    }
}

std::optional<uint32_t> buttonReleaseMessage(unsigned button, bool overFrame)
{
    switch (button) {
    case 1:
        return overFrame ? KV_MSG_NCLBUTTONUP : KV_MSG_LBUTTONUP;
    case 3:
        return overFrame ? KV_MSG_NCRBUTTONUP : KV_MSG_RBUTTONUP;
    // The frame makes no difference here, as mouseHookEventCode() has no entry for this message.
    case 2:
        return KV_MSG_MBUTTONUP;
    default:
        return std::nullopt;
    }
}

} // namespace kv
