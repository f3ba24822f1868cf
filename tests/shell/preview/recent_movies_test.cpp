/*
 * Checks the stored list of recently previewed movies: writing it, reading it back and adding a
 * shown movie to it. The file holds a count followed by the records, each a path and five 32-bit
 * integers. Reading relies on the records actually present rather than on the count, so a damaged
 * file still yields its complete records.
 */
#include "shell/preview/recent_movies.h"

#include "platform/archive.h"

#include "support/swf_handmade.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each index gives a different path, so records can be told apart: record(2) is /movies/m2.swf,
// 642 wide, with file size 2000.
SwfMovieRecord record(int i)
{
    return { "/movies/m" + std::to_string(i) + ".swf", 640 + i, 480, 1000 * i, i % 2, 5000 + i };
}

TEST(RecentMovies, WrittenListReadsBackWithAtMostTenRecords)
{
    kvtest::TempDir dir;
    std::vector<SwfMovieRecord> list;
    for (int i = 0; i < 12; ++i)
        list.push_back(record(i));
    ASSERT_TRUE(WriteRecentMovies(dir / kRecentMoviesFile, list));
    const std::vector<SwfMovieRecord> back = ReadRecentMovies(dir / kRecentMoviesFile);
    ASSERT_EQ(back.size(), 10u);
    // Of the twelve written, the first ten survive in order; the two at the end are dropped.
    EXPECT_TRUE(std::equal(back.begin(), back.end(), list.begin()));

    // The file is the archive's count and records, byte for byte.
    Archive ar = Archive::forWriting();
    ar.writeInt32(1);
    ar.writeString("/a.swf");
    for (int32_t v : { 1, 2, 3, 1, 7000 })
        ar.writeInt32(v);
    const std::vector<uint8_t> expected = ar.takeBytes();
    ASSERT_TRUE(WriteRecentMovies(dir / "one.dat", { { "/a.swf", 1, 2, 3, 1, 7000 } }));
    // One byte more than expected, so that a file that is too long is read as longer and fails the
    // comparison.
    std::vector<uint8_t> written(expected.size() + 1);
    FILE* f = fopen((dir / "one.dat").c_str(), "rb");
    ASSERT_TRUE(f);
    written.resize(fread(written.data(), 1, written.size(), f));
    fclose(f);
    EXPECT_EQ(written, expected);
}

TEST(RecentMovies, MissingOrDamagedFilesGiveWhatCanBeRead)
{
    kvtest::TempDir dir;
    EXPECT_TRUE(ReadRecentMovies(dir / "missing.dat").empty());

    Archive ar = Archive::forWriting();
    ar.writeInt32(1000000000); // a count far beyond the file
    ar.writeString("/first.swf");
    for (int32_t v : { 1, 2, 3, 1, 4 })
        ar.writeInt32(v);
    ar.writeString("/second.swf");
    ar.writeInt32(9); // cut short inside the second record
    kvtest::writeBytes(dir / "cut.dat", ar.takeBytes());
    const std::vector<SwfMovieRecord> list = ReadRecentMovies(dir / "cut.dat");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, "/first.swf");
}

TEST(RecentMovies, ShownMovieUpdatesItsRecordOrGoesToTheFront)
{
    std::vector<SwfMovieRecord> list = { record(1), record(2), record(3) };
    SwfMovieRecord again = record(2);
    again.fileSize = 77;
    // The result is the record's index: a known path is updated where it stands, here at 1, and
    // the list does not grow.
    EXPECT_EQ(AddRecentMovie(list, again), 1u);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].fileSize, 77);

    // Paths compare with their case.
    SwfMovieRecord other = record(2);
    other.path = "/MOVIES/m2.swf";
    // An unknown path is inserted at index 0 and pushes the three others back.
    EXPECT_EQ(AddRecentMovie(list, other), 0u);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].path, "/MOVIES/m2.swf");
}

} // namespace
} // namespace kv
