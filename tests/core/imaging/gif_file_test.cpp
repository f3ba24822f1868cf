/*
 * Checks that a whole GIF is decoded, and that a wrong signature, empty input or a missing file
 * gives an empty stream.
 */
#include "core/imaging/gif_file.h"

#include "core/imaging/file_bytes.h"
#include "image_checks.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GifFile, ReadsWholeStreamsOnly)
{
    auto bytes = read_file_bytes(kvtest::imageFixture("transparent.gif"));
    ASSERT_TRUE(bytes);
    GifStream gif = gif_read(*bytes);
    ASSERT_TRUE(gif);
    // giflib keeps the reader's source here; null means no pointer to the input is left behind.
    EXPECT_EQ(gif->UserData, nullptr);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Interlace, true);

    auto damaged = *bytes;
    damaged[0] = 'J';
    EXPECT_FALSE(gif_read(damaged));
    EXPECT_FALSE(gif_read({}));
    EXPECT_FALSE(gif_load_file(kvtest::imageFixture("missing.gif")));
}

} // namespace
} // namespace kv
