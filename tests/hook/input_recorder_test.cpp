#include "hook/input_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kv {
namespace {

KVMouseHookData at(int32_t x, int32_t y, uint32_t cursor = 7, bool hidden = false)
{
    return KVMouseHookData { x, y, cursor, hidden ? 1u : 0u };
}

TEST(InputRecorder, PostsOnlyEventsTenMsAfterThePreviousEvent)
{
    InputRecorder r;
    // tick and whether it posts: the gap is to the event just before, posted or not.
    struct Step {
        uint32_t tick;
        bool posts;
    };
    const Step steps[] = {
        { 1000, true },
        { 1005, false },
        { 1017, true },
        { 1026, false },
        { 1035, false },
        { 1045, true },
        { 1045, false },
        { 1055, true },
    };
    uint32_t counter = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(r.record(0, s.tick, at(int32_t(s.tick), 2)), s.posts) << s.tick;
        InputInfo info = r.read();
        EXPECT_EQ(info.eventTick, s.tick);
        EXPECT_EQ(info.previousTick, s.tick);
        EXPECT_EQ(info.x, int32_t(s.tick));
        EXPECT_EQ(info.eventCounter, ++counter);
    }
}

TEST(InputRecorder, GapIsUnsignedAcrossTheTickWrap)
{
    InputRecorder r;
    r.record(0, 0xFFFFFFFAu, at(0, 0));
    EXPECT_FALSE(r.record(0, 0x00000002u, at(0, 0))); // 8 ms later
    EXPECT_TRUE(r.record(0, 0x0000000Cu, at(0, 0))); // 10 ms later
}

TEST(InputRecorder, HiddenCursorStoresCodeFourButPostsTheEvent)
{
    InputRecorder r;
    EXPECT_TRUE(r.record(11, 500, at(40, 50, 9, true)));
    InputInfo info = r.read();
    EXPECT_EQ(info.eventCode, KV_MOUSE_CURSOR_HIDDEN);
    EXPECT_EQ(info.cursorHandle, 9u);
    EXPECT_EQ(info.x, 40);
    EXPECT_EQ(info.y, 50);
    r.record(10, 600, at(1, 1));
    EXPECT_EQ(r.read().eventCode, 10u);
}

TEST(InputRecorder, ReaderNeverSeesTwoEventsMixed)
{
    InputRecorder r;
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int32_t i = 1; i <= 200000; ++i)
            r.record(uint32_t(i) % 12, uint32_t(i) * 3, at(i, -i, uint32_t(i)));
        done = true;
    });
    int torn = 0;
    while (!done) {
        InputInfo info = r.read();
        if (info.y != -info.x || info.cursorHandle != uint32_t(info.x)
            || info.eventTick != uint32_t(info.x) * 3 || info.eventCounter != uint32_t(info.x))
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace kv
