#include "hook/key_filter.h"

namespace kv {

namespace {

// X keysym values (keysymdef.h) of the keys that report nothing.
constexpr uint32_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4;
constexpr uint32_t kMetaL = 0xffe7, kMetaR = 0xffe8, kAltL = 0xffe9, kAltR = 0xffea;
constexpr uint32_t kIsoLevel3Shift = 0xfe03; // AltGr
constexpr uint32_t kF1 = 0xffbe, kF12 = 0xffc9;

} // namespace

bool keyNotifies(uint32_t keysym)
{
    switch (keysym) {
    case kShiftL:
    case kShiftR:
    case kControlL:
    case kControlR:
    case kMetaL:
    case kMetaR:
    case kAltL:
    case kAltR:
    case kIsoLevel3Shift:
        return false;
    default:
        return keysym < kF1 || keysym > kF12;
    }
}

} // namespace kv
