/*
 * Checks whole movies as bytes: tags are added to a movie, the movie is written to a stream or a
 * file, and the result is compared with exact bytes, sizes or a folder listing. Errors arrive in
 * two ways. Rates, sizes or lengths the format cannot hold throw SWFError, while a path or disk
 * that cannot take the file comes back as a failed result with a text. Character ids come from a
 * counter outside the movie, so tests that make definitions reset it.
 */
#include "swf/swf_movie.h"

#include "support/temp_dir.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_place_tags.h"
#include "swf_bytes.h"
#include "swf_test_records.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace kv;
using kvtest::Hex;

namespace {

std::vector<uint8_t> WriteToMemory(SWFMovie& movie, int32_t width, int32_t height, uint32_t rate)
{
    SWFStream out;
    movie.Write(out, width, height, rate);
    return out.ToBytes();
}

// Reads the length at offset 4, low byte first: 19 00 00 00 gives 25. The last byte is widened to
// unsigned first, because 128 or more shifted by 24 would not fit a signed int.
uint32_t FileLengthField(const std::vector<uint8_t>& file)
{
    return file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
}

// Subfolders are listed as well as files, in no fixed order, so callers compare the count.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

} // namespace

TEST(SWFMovie, EmptyDefaultMovieIs25Bytes)
{
    SWFMovie movie;
    movie.version = 6;
    movie.AddTag(std::make_unique<FCTShowFrame>());
    EXPECT_EQ(movie.FrameCount(), 1u);
    // The header takes 21 bytes: 8 for signature, version and length, 9 for the frame rectangle, 2
    // for the rate and 2 for the frame count. 78 begins with the bits 01111, so each side has 15
    // bits, enough for 11000 and a sign; 5 + 4 * 15 = 65 bits round up to 9 bytes. ShowFrame and
    // End add 2 bytes each.
    EXPECT_EQ(Hex(WriteToMemory(movie, 11000, 8000, 12)),
        "46 57 53 06 19 00 00 00 78 00 05 5F 00 00 0F A0 00 00 0C 01 00 40 00 00 00");
}

TEST(SWFMovie, HeaderSizeFollowsTheFrameSize)
{
    struct Case {
        int32_t width, height;
        size_t headerSize;
    };
    // The larger side sets the bit width of all four rectangle values. 6400 needs 13 bits and a
    // sign: 5 + 4 * 14 = 61 bits, 8 bytes, header 20. 40000 needs 17: 73 bits, 10 bytes, header
    // 22. A size of 0 x 0 still takes a 2-byte rectangle.
    for (const Case& c : { Case { 6400, 4800, 20 }, Case { 11000, 8000, 21 }, Case { 40000, 30000, 22 },
             Case { 32767, 10, 21 }, Case { 0, 0, 14 } }) {
        EXPECT_EQ(SWFMovie::HeaderSize(c.width, c.height), c.headerSize) << c.width;
        SWFMovie movie;
        for (int i = 0; i < 3; ++i)
            movie.AddTag(std::make_unique<FCTShowFrame>());
        std::vector<uint8_t> file = WriteToMemory(movie, c.width, c.height, 10);
        ASSERT_EQ(file.size(), c.headerSize + 3 * 2 + 2);
        EXPECT_EQ(
            Hex({ file.begin() + c.headerSize - 4, file.begin() + c.headerSize + 2 }), "00 0A 03 00 40 00")
            << "rate, frame count, then the first tag";
        EXPECT_EQ(FileLengthField(file), file.size());
    }
}

TEST(SWFMovie, ExternalBlocksAreWrittenAndCounted)
{
    ResetCharacterIds();
    std::vector<uint8_t> block(5000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    SWFMovie movie;
    movie.AddTag(std::make_unique<kvtest::FakeDefinition>(block.data(), uint32_t(block.size())));
    movie.AddTag(std::make_unique<FCTShowFrame>());

    kvtest::TempDir dir;
    ASSERT_TRUE(movie.WriteFile(dir / "m.swf", 6400, 4800, 10));
    std::vector<uint8_t> file = kvtest::ReadFileBytes(dir / "m.swf");
    // Header 20, DefineBits long header 6, id 2, block 5000, ShowFrame 2, End 2.
    ASSERT_EQ(file.size(), 20u + 6 + 2 + 5000 + 2 + 2);
    EXPECT_EQ(FileLengthField(file), file.size());
    // BF 01 is 0x01BF: tag code 6 in the upper ten bits and 63 in the lower six, which announces a
    // 32-bit length. 8A 13 00 00 is 5002, the id plus the block.
    EXPECT_EQ(Hex({ file.begin() + 20, file.begin() + 28 }), "BF 01 8A 13 00 00 01 00");
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + 28));
    EXPECT_EQ(Hex({ file.end() - 4, file.end() }), "40 00 00 00");
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u) << "no temporary file is left";
}

TEST(SWFMovie, EveryMovieNumbersItsCharactersFromOne)
{
    ResetCharacterIds();
    uint8_t data[1] = { 0 };
    // The counter is reset by hand before the first round alone, so the second round gets 1 and 2
    // again only if making, writing or destroying a movie restarts it.
    for (int round = 0; round < 2; ++round) {
        SWFMovie movie;
        auto first = std::make_unique<kvtest::FakeDefinition>(data, 1);
        auto second = std::make_unique<kvtest::FakeDefinition>(data, 1);
        EXPECT_EQ(first->CharacterId(), 1) << "movie " << round;
        EXPECT_EQ(second->CharacterId(), 2) << "movie " << round;
        movie.AddTag(std::move(first));
        movie.AddTag(std::move(second));
        movie.AddTag(std::make_unique<FCTShowFrame>());
        WriteToMemory(movie, 11000, 8000, 12);
    }
}

TEST(SWFMovie, MoviesThatCannotBeWrittenAreRefusedBeforeAnyFileExists)
{
    kvtest::TempDir dir;
    SWFMovie longest;
    for (uint32_t i = 0; i < SWFMovie::kSplitFrameCount - 1; ++i)
        longest.AddTag(std::make_unique<FCTShowFrame>());
    EXPECT_TRUE(longest.WriteFile(dir / "15999.swf", 11000, 8000, 12));
    std::vector<uint8_t> file = kvtest::ReadFileBytes(dir / "15999.swf");
    // With a 21-byte header the frame count stands at offset 19; 7F 3E is 0x3E7F, or 15999.
    EXPECT_EQ(Hex({ file.begin() + 19, file.begin() + 21 }), "7F 3E");

    // Longer movies are split into clips, up to the longest the clips hold.
    EXPECT_NO_THROW(SWFMovie::CheckWritable(SWFMovie::kMaxFrameCount, 11000, 8000, 12));
    EXPECT_THROW(SWFMovie::CheckWritable(SWFMovie::kMaxFrameCount + 1, 11000, 8000, 12), SWFError);

    SWFMovie badRate;
    // The whole part of the rate has one byte in the header, so 256 is the first value that does
    // not fit.
    EXPECT_THROW(badRate.WriteFile(dir / "r.swf", 11000, 8000, 256), SWFError);
    EXPECT_THROW(badRate.WriteFile(dir / "r.swf", 11000, 8000, 0), SWFError);
    EXPECT_THROW(badRate.WriteFile(dir / "r.swf", -1, 8000, 12), SWFError);
    // The one entry is 15999.swf, so none of the refused writes created r.swf.
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u);
}

TEST(SWFMovie, UncreatableFileReportsFailure)
{
    kvtest::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    {
        std::ofstream(dir / "plain") << "x";
    }
    // Three ways to fail: the parent folder does not exist, the parent is a plain file, and the
    // target itself is a folder.
    for (const auto& path : { dir / "missing" / "m.swf", dir / "plain" / "m.swf", dir / "sub" }) {
        SWFMovie movie;
        movie.AddTag(std::make_unique<FCTShowFrame>());
        const FileResult written = movie.WriteFile(path, 11000, 8000, 12);
        EXPECT_FALSE(written.ok) << path;
        EXPECT_FALSE(written.error.empty());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_EQ(FolderEntries(dir / "sub").size(), 0u) << "no temporary file is left";
}

TEST(SWFMovie, FullDiskLeavesThePreviousFileIntact)
{
    // A file-size limit makes writes fail the way a full disk does.
    kvtest::TempDir dir;
    const auto target = dir / "m.swf";
    {
        std::ofstream(target) << "previous";
    }
    std::vector<uint8_t> block(256 * 1024, 0x33);

    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the movie can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit {};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    // A 25-byte movie fails only when the buffered bytes are flushed at the
    // end; a movie with a large block fails in the middle of the block.
    struct Case {
        rlim_t limit;
        bool withBlock;
    };
    // Limit 24 is one byte short of the small movie. With the block, 29 bytes come before it and 4
    // after it, 262177 in all: limit 100 falls inside the block, and 262174 falls one byte past
    // its end.
    for (const Case& c :
        { Case { 10, false }, Case { 24, false }, Case { 100, true }, Case { block.size() + 30, true } }) {
        const rlim_t limit = c.limit;
        SWFMovie movie;
        if (c.withBlock)
            movie.AddTag(std::make_unique<kvtest::FakeDefinition>(block.data(), uint32_t(block.size())));
        movie.AddTag(std::make_unique<FCTShowFrame>());
        rlimit small = previousLimit;
        // Lowering just the soft limit keeps the hard limit, so the old value can be set again
        // without privileges.
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const FileResult written = movie.WriteFile(target, 11000, 8000, 12);
        // The limit holds for the whole process, so it is lifted before the checks, which may
        // write output of their own.
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        EXPECT_FALSE(written.ok) << "limit " << limit;
        EXPECT_NE(written.error.find(target.string()), std::string::npos) << written.error;
    }
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(Hex(kvtest::ReadFileBytes(target)), Hex({ 'p', 'r', 'e', 'v', 'i', 'o', 'u', 's' }));
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u) << "no temporary file is left";
    ResetCharacterIds();
}
