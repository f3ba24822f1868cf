// Auto-repeat of a held key, for input sources that report only the physical
// presses and releases (X raw events carry no auto-repeats).
//
// Like the X server, only the last pressed key that repeats is repeated: the
// first repeat comes `delay` ms after the press, the next ones every `interval`
// ms, until that key is released or another repeating key is pressed. A repeat
// that falls behind by more than one interval is dropped, not caught up.
// Not thread-safe; ticks are 32-bit milliseconds compared with wrap-around.
#pragma once

#include <cstdint>
#include <optional>

namespace kv {

class KeyRepeater {
public:
    // An interval of 0 disables repeating.
    KeyRepeater(uint32_t delay, uint32_t interval);

    // `repeats` says whether this key auto-repeats (modifiers usually do not);
    // a key that does not leaves the current repeat alone.
    void press(uint32_t keycode, bool repeats, uint32_t tick);
    void release(uint32_t keycode);
    void cancel();

    // The key being repeated, if any.
    std::optional<uint32_t> key() const;
    // Milliseconds from `tick` until the next repeat is due (0 when it is
    // due), or nothing when no key repeats.
    std::optional<uint32_t> timeUntilDue(uint32_t tick) const;
    // When a repeat is due at `tick`, schedules the next one and returns the
    // key to repeat.
    std::optional<uint32_t> takeDue(uint32_t tick);

private:
    uint32_t m_delay;
    uint32_t m_interval;
    bool m_active = false;
    uint32_t m_key = 0;
    uint32_t m_due = 0;
};

} // namespace kv
