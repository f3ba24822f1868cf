/*
 * Thins a recorded track and turns its raw button releases into clicks, editing the sample list in
 * place: one pass drops repeats, a second pairs the releases that remain.
 */
#include "core/document/merge_clicks.h"

#include "core/document/mouse_track.h"
#include "platform/profile.h"

#include <iterator>

namespace kv {

uint32_t double_click_time()
{
    const int ms = profile().GetProfileInt(kProfileConfig, "double_click_time", int(kDefaultDoubleClickTime));
    // Tested while still signed: a stored -1 cast to unsigned would turn nearly any two releases
    // into a double click.
    return ms > 0 ? uint32_t(ms) : kDefaultDoubleClickTime;
}

void mouse_track::merge_clicks()
{
    merge_clicks(double_click_time());
}

void mouse_track::merge_clicks(uint32_t doubleClickMs)
{
    // A sample repeating the reference sample (same place, kind and pointer)
    // goes when the pointer stays there for the next sample too.
    auto reference = samples.end();
    for (auto r = samples.begin(); r != samples.end();) {
        if (reference != samples.end() && r->x == reference->x && r->y == reference->y
            && r->kind == reference->kind && r->cursor == reference->cursor) {
            auto next = std::next(r);
            if (next == samples.end())
                break;
            // Moves at one place at 0, 100, 200 and 300 keep 0 and 300, so the length of the stay
            // survives.
            if (next->x == r->x && next->y == r->y)
                samples.erase(r);
            r = next;
            continue;
        }
        reference = r;
        ++r;
    }

    auto pending = samples.end();
    uint32_t since = 0;
    for (auto r = samples.begin(); r != samples.end();) {
        if (r->kind != SAMPLE_RELEASE_FRAME && r->kind != SAMPLE_RELEASE_CLIENT) {
            ++r;
            continue;
        }
        // With 500 ms, releases at 1000, 1300 and 1400 give a double click at 1000 and a click at
        // 1400.
        if (r->time - since >= doubleClickMs) {
            since = r->time;
            if (pending != samples.end())
                pending->kind = SAMPLE_CLICK;
            pending = r++;
        } else if (pending != samples.end()) {
            pending->kind = SAMPLE_DOUBLE_CLICK;
            r = samples.erase(r);
            since = 0;
            pending = samples.end();
        } else {
            // Reached when no release is waiting and r->time itself is below doubleClickMs, since
            // being 0 then.
            since = r->time;
            pending = r++;
        }
    }
    if (pending != samples.end())
        pending->kind = SAMPLE_CLICK;
}

} // namespace kv
