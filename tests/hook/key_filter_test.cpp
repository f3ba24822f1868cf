#include "hook/key_filter.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(KeyFilter, ModifiersAndFunctionKeysReportNothing)
{
    const uint32_t silent[] = { XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R,
        XK_Meta_L, XK_Meta_R, XK_ISO_Level3_Shift, XK_F1, XK_F5, XK_F12 };
    for (uint32_t keysym : silent)
        EXPECT_FALSE(keyNotifies(keysym)) << std::hex << keysym;
}

TEST(KeyFilter, OtherKeysReport)
{
    const uint32_t reported[] = { XK_a, XK_A, XK_space, XK_Return, XK_Escape, XK_F13, XK_Caps_Lock,
        XK_Super_L, XK_Left, XK_KP_1, XK_Tab, 0 };
    for (uint32_t keysym : reported)
        EXPECT_TRUE(keyNotifies(keysym)) << std::hex << keysym;
}

} // namespace
} // namespace kv
