/*
 * Pins down the bytes that tie a movie to a copy of the player program. A block holds flags, a
 * length byte, the caption, two zero bytes and the movie; a program file is the stub, then the
 * block, then a trailer built from the block's size. The tests build blocks by hand, parse them
 * back, and read whole files from disk. Damaged blocks yield no result, while a file with no
 * usable trailer yields the default movie, whose own header is checked last.
 */
#include "player/frame_control.h"
#include "player/projector_block.h"
#include "player/projector_packager.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kv {
namespace {

std::vector<uint8_t> bytesOf(std::string_view s)
{
    return { s.begin(), s.end() };
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // tests read the file back right after.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ProjectorBlock, LayoutTable)
{
    // The length byte counts the caption and its two zeros, and the movie follows five bytes of
    // flags and length: "Demo" gives 4 + 2 = 6 and 5 + 6 = 11. At 253 bytes the length byte
    // reaches 255, its highest value.
    const std::vector<uint8_t> swf = bytesOf("FWS\x07movie");
    struct Row {
        ProjectorOptions options;
        std::string caption;
        uint32_t flags;
        uint8_t length;
        size_t movieAt;
    } rows[] = {
        { {}, "Demo", 30, 6, 11 },
        { {}, "", 30, 2, 7 },
        { { true, false, false, false, false }, "x", 1, 3, 8 },
        { { true, true, true, true, true }, std::string(253, 'c'), 31, 255, 260 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption.substr(0, 8));
        const std::vector<uint8_t> block = MakeProjectorBlock(r.options.flags(), r.caption, swf);
        // An assertion that stops the test, since the indexing below relies on this size.
        ASSERT_EQ(block.size(), r.movieAt + swf.size());
        // The flags are stored low byte first. The top byte is widened to unsigned before its
        // shift, so it cannot run into the sign bit of an int.
        EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24, r.flags);
        EXPECT_EQ(block[4], r.length);
        EXPECT_EQ(std::string(block.begin() + 5, block.begin() + 5 + long(r.caption.size())), r.caption);
        EXPECT_EQ(block[r.movieAt - 2], 0);
        EXPECT_EQ(block[r.movieAt - 1], 0);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + long(r.movieAt), block.end()), swf);

        std::optional<ProjectorMovie> back = ParseProjectorBlock(block);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->flags, r.flags);
        EXPECT_EQ(back->caption, r.caption);
        EXPECT_EQ(back->swf, swf);
    }
}

TEST(ProjectorBlock, CaptionOverTheLengthByteIsRefused)
{
    EXPECT_EQ(ProjectorPackager::CheckCaption(std::string(253, 'a')), "");
    EXPECT_NE(ProjectorPackager::CheckCaption(std::string(254, 'a')), "");
    // Bytes count, not characters: 127 two-byte characters are 254 bytes.
    std::string wide;
    for (int i = 0; i < 127; ++i)
        wide += "\xC3\xA9";
    EXPECT_NE(ProjectorPackager::CheckCaption(wide), "");
    // Even an empty movie would need the header bytes, so an empty result can only mean refusal.
    EXPECT_TRUE(MakeProjectorBlock(30, std::string(254, 'a'), {}).empty());
}

TEST(ProjectorBlock, DamagedBlocksAreNotRead)
{
    // This literal is read as a C string and ends at its first zero, leaving the single byte 0x1e.
    // The cases below pass a length to keep their zeros.
    EXPECT_FALSE(ParseProjectorBlock(bytesOf("\x1e\0\0")));
    EXPECT_FALSE(ParseProjectorBlock(bytesOf(std::string("\x1e\0\0\0\x01", 5)))); // L below 2
    // L is 9, but only four bytes follow it. The literal is split because "a" and "b" would
    // otherwise be read as more hex digits of \x09.
    EXPECT_FALSE(ParseProjectorBlock(bytesOf(std::string("\x1e\0\0\0\x09"
                                                         "ab\0\0",
        9)))); // L past the end
}

TEST(ProjectorBlock, TheProgramFileCarriesItsMovieAtTheEnd)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> stub = bytesOf("\x7f"
                                              "ELF pretend program");
    const std::vector<uint8_t> swf = bytesOf("FWS\x08 the movie");
    std::vector<uint8_t> file = stub;
    const std::vector<uint8_t> block = MakeProjectorBlock(kProjectorLoop, "Caption", swf);
    const std::vector<uint8_t> trailer = MakeProjectorTrailer(block.size());
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
    writeFile(dir / "projector", file);

    ProjectorMovie movie = ReadProjectorMovie(dir / "projector");
    EXPECT_EQ(movie.flags, kProjectorLoop);
    EXPECT_EQ(movie.caption, "Caption");
    EXPECT_EQ(movie.swf, swf);

    // Without a trailer, or with one that names more than the file holds, the
    // program plays its default movie with the default flags.
    const std::vector<uint8_t> defaultMovie(DefaultProjectorMovie().begin(), DefaultProjectorMovie().end());
    // The trailer is the last 16 bytes, so the two writes change its bytes 0 and 6 and leave the
    // stub and block intact.
    std::vector<uint8_t> tooLong = file;
    tooLong[tooLong.size() - 16] = 0xFF;
    tooLong[tooLong.size() - 10] = 0x7F;
    for (const auto& bytes : { stub, tooLong, std::vector<uint8_t>() }) {
        writeFile(dir / "other", bytes);
        movie = ReadProjectorMovie(dir / "other");
        EXPECT_EQ(movie.flags, kProjectorDefaultFlags);
        EXPECT_EQ(movie.caption, "");
        EXPECT_EQ(movie.swf, defaultMovie);
    }
    EXPECT_EQ(ReadProjectorMovie(dir / "missing").swf, defaultMovie);
}

TEST(ProjectorBlock, DefaultMovieIsAnEmptyVersion3Movie)
{
    const std::span<const uint8_t> movie = DefaultProjectorMovie();
    ASSERT_EQ(movie.size(), 30u);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
    EXPECT_EQ(movie[3], 3);
    // Byte 4 is the low byte of the length in the SWF header, which has to agree with the 30 bytes
    // checked above.
    EXPECT_EQ(movie[4], 30);
    std::optional<MovieHeader> header = ReadMovieHeader(movie);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 550);
    EXPECT_EQ(header->height, 400);
    EXPECT_EQ(header->frameCount, 1);
    EXPECT_DOUBLE_EQ(header->frameRate, 12.0);
}

} // namespace
} // namespace kv
