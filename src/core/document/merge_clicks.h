// The double-click time used when raw button releases are merged into clicks
// and double clicks (mouse_track::merge_clicks).
#pragma once

#include <cstdint>

namespace kv {

inline constexpr uint32_t kDefaultDoubleClickTime = 500;

// The profile value "double_click_time" of section "config" in ms, 500 when
// it is missing or not positive.
uint32_t double_click_time();

} // namespace kv
