/*
 * Checks reading a file whole into memory and measuring a text's first line, which ends at a
 * carriage return.
 */
#include "core/util/file_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kv {
namespace {

TEST(FileReader, ReadsWholeFiles)
{
    kvtest::TempDir dir;
    // The length is given because the content holds a NUL, at which a plain literal would end.
    const std::string content("bytes\0\xFF\r\n", 9);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // pk_fopen reads them.
    std::ofstream(dir / "data.bin", std::ios::binary) << content;
    std::ofstream(dir / "empty.bin", std::ios::binary);

    auto file = pk_fopen(dir / "data.bin", 2);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), content.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data()), file->size()), content);
    pk_fclose(std::move(file));
    pk_fclose(nullptr);

    auto empty = pk_fopen(dir / "empty.bin");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);

    EXPECT_EQ(pk_fopen(dir / "missing.bin"), nullptr);
    EXPECT_EQ(pk_fopen(dir.path()), nullptr);
}

TEST(FileReader, FirstLineLength)
{
    struct Case {
        std::string text;
        size_t length;
    };
    // The length includes the CR and one LF right after it; "\r\rx" therefore gives 1.
    const Case cases[] = {
        { "ab\r\ncd", 4 },
        { "ab\rcd", 3 },
        { "ab\ncd", 6 }, // no carriage return: one more than there is
        { "\r", 1 },
        { "\r\n", 2 },
        { "\r\rx", 1 },
        { "ab\r", 3 },
        { "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_line_length(c.text.data(), c.text.size()), c.length);
    }
    // Only the given length counts.
    EXPECT_EQ(text_line_length("ab\r\n", 3), 3u);
    // The CR lies outside the two bytes given, so the result is 2 + 1.
    EXPECT_EQ(text_line_length("ab\r\n", 2), 3u);
}

} // namespace
} // namespace kv
