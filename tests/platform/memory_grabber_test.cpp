/*
 * Tests grabbing from an in-memory screen that the test draws on, with read failures injected to
 * exercise the retries, and a scaled grab that fills a full and a reduced buffer.
 */
#include "platform/memory_grabber.h"

#include <gtest/gtest.h>

namespace {

using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

kv::ScreenFormat smallScreen()
{
    kv::ScreenFormat f;
    f.size = { 64, 48 };
    return f;
}

TEST(MemoryGrabber, GrabsTheDrawnScreenInItsRowOrder)
{
    kv::MemoryGrabber grabber(smallScreen(), RowOrder::BottomUp);
    grabber.screen().fillRect(Rect { 10, 5, 20, 6 }, 0x00ABCDEF);
    auto buffer = grabber.createBuffer({ 30, 20 });
    EXPECT_EQ(buffer->rowOrder(), RowOrder::BottomUp);
    ASSERT_TRUE(grabber.grab(Rect { 5, 5, 35, 25 }, *buffer));
    // Screen pixel (10, 5) less the area's corner (5, 5) gives (5, 0) in the buffer, where row 0
    // is the top even in bottom-up order.
    EXPECT_EQ(buffer->pixel(5, 0), 0x00ABCDEFu);
    EXPECT_EQ(buffer->pixel(4, 0), 0u);
    EXPECT_EQ(buffer->pixel(5, 1), 0u);
}

// Failing reads are retried a bounded number of times; then the grab reports
// the failure instead of trying forever.
TEST(MemoryGrabber, FailedReadsAreRetriedABoundedNumberOfTimes)
{
    kv::MemoryGrabber grabber(smallScreen());
    PixelBuffer out({ 8, 8 }, 32, RowOrder::TopDown);
    const Rect area { 0, 0, 8, 8 };

    // One failure fewer than the attempts allowed, so the last attempt succeeds; failed reads are
    // counted too.
    grabber.failReads(kv::ScreenGrabber::kGrabAttempts - 1);
    EXPECT_TRUE(grabber.grab(area, out));
    EXPECT_EQ(grabber.readCount(), kv::ScreenGrabber::kGrabAttempts);

    // A negative count keeps reads failing until it is reset, here with 0.
    grabber.failReads(-1);
    kv::GrabResult r = grabber.grab(area, out);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.name, "Injected");
    EXPECT_EQ(grabber.readCount(), 2 * kv::ScreenGrabber::kGrabAttempts);

    grabber.failReads(0);
    EXPECT_TRUE(grabber.grab(area, out));
}

TEST(MemoryGrabber, ScaledGrabFillsBothBuffers)
{
    kv::MemoryGrabber grabber(smallScreen());
    grabber.screen().fillRect(Rect { 8, 8, 16, 16 }, 0x00FFFFFF);
    PixelBuffer full({ 32, 32 }, 32, RowOrder::TopDown), reduced({ 8, 8 }, 32, RowOrder::TopDown);
    ASSERT_TRUE(grabber.grabScaled(Rect { 0, 0, 32, 32 }, 4, full, reduced));
    EXPECT_EQ(full.pixel(8, 8), 0x00FFFFFFu);
    // Full-size pixel (8, 8) divided by 4 is (2, 2).
    EXPECT_EQ(reduced.pixel(2, 2), 0x00FFFFFFu);
    EXPECT_EQ(reduced.pixel(1, 1), 0u);
    // At scale 3, 32 pixels would not reduce to the 8 that the buffer holds.
    EXPECT_FALSE(grabber.grabScaled(Rect { 0, 0, 32, 32 }, 3, full, reduced));
}

} // namespace
