/*
 * Exercises the message log, a process-wide ring of the newest 511 messages. msglog_add formats
 * and stores a message and returns the stored text, msglog_entry counts back from the newest, and
 * msglog_write_file writes in the opposite order, oldest first. As the log is shared by the whole
 * process, the fixture empties it around each test.
 */
#include "core/util/msglog.h"
#include "platform/text_codec.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they were written, so the comparison sees the file's exact
    // bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MsgLog : public ::testing::Test {
protected:
    // Messages left by tests that ran earlier in the same process would upset the counts.
    void SetUp() override { msglog_free(); }
    void TearDown() override { msglog_free(); }
    kvtest::TempDir dir;
};

TEST_F(MsgLog, KeepsTheNewest511AndWritesThemOldestFirstALineEach)
{
    for (int i = 0; i < 600; ++i)
        msglog_add("<%d>", i);
    EXPECT_EQ(msglog_count(), 511u);
    EXPECT_EQ(msglog_entry(0), "<599>");
    // Of 0 to 599 the last 511 stay, so the oldest is 600 - 511 = 89, at index 510. An index past
    // the end gives an empty text.
    EXPECT_EQ(msglog_entry(510), "<89>");
    EXPECT_EQ(msglog_entry(511), "");

    std::string expected;
    for (int i = 89; i < 600; ++i)
        expected.append("<").append(std::to_string(i)).append(">\n");
    ASSERT_TRUE(msglog_write_file(dir / "kelvo.log"));
    EXPECT_EQ(readFile(dir / "kelvo.log"), expected);

    msglog_free();
    EXPECT_EQ(msglog_count(), 0u);
    msglog_add("a");
    msglog_add("b\n");
    msglog_add("%s", "");
    ASSERT_TRUE(msglog_write_file(dir / "kelvo.log"));
    // A line feed is added only where the message lacks one: "b\n" gets no second, while the empty
    // message becomes a blank line.
    EXPECT_EQ(readFile(dir / "kelvo.log"), "a\nb\n\n");
}

TEST_F(MsgLog, UnwritableFileGivesFalse)
{
    msglog_add("x");
    EXPECT_FALSE(msglog_write_file(dir / "missing" / "kelvo.log"));
}

TEST_F(MsgLog, LongMessagesAreCutAt1023Bytes)
{
    std::string text(2000, 'x');
    EXPECT_EQ(msglog_add("%s", text.c_str()), std::string(1023, 'x'));
    EXPECT_EQ(msglog_entry(0).size(), 1023u);

    // A cut never splits a character: the longest whole prefix is kept.
    for (std::string character : { "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80" }) {
        // The padding shifts where the limit falls within a character. Three-byte characters fill
        // 1023 exactly without padding; after one 'x' only 340 of them fit, giving 1 + 1020 = 1021
        // bytes.
        for (size_t pad = 0; pad < 4; ++pad) {
            std::string text(pad, 'x');
            while (text.size() < 2000)
                text += character;
            SCOPED_TRACE(testing::Message() << character.size() << "-byte characters after " << pad);
            const std::string stored = msglog_add("%s", text.c_str());
            EXPECT_TRUE(isValidUtf8(stored));
            EXPECT_EQ(stored, text.substr(0, stored.size()));
            // One more character would not have fitted, so nothing was cut needlessly.
            EXPECT_GT(stored.size() + character.size(), 1023u);
            EXPECT_LE(stored.size(), 1023u);
        }
    }
}

TEST_F(MsgLog, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 120; // 480 entries: all of them fit.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                msglog_add("%d:%d;", t, i);
        });
    for (auto& th : threads)
        th.join();
    ASSERT_EQ(msglog_count(), size_t(kThreads * kEach));

    // Every thread's entries are all there, each thread's in order.
    std::vector<int> next(kThreads, 0);
    // Counting the index down walks from the oldest entry to the newest, so each thread's numbers
    // must come up in rising order however the threads interleaved.
    for (size_t i = msglog_count(); i-- > 0;) {
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(msglog_entry(i).c_str(), "%d:%d;", &t, &n), 2);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(n, next[t]++);
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kEach));

    // Past the capacity, with writers racing, the log stays at 511.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i)
                msglog_add("%d", i);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(msglog_count(), 511u);
}

} // namespace
} // namespace kv
