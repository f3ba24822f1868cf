/*
 * Checks the byte layout of the sound scheme and added sound lists, how the readers treat cut or
 * bad data, and where SoundListFiles loads and saves them. Both lists start with a 4-byte
 * little-endian count, and each text is a 4-byte length followed by its bytes. Load takes the
 * shipped schemes until Save has written the user's own lists, which then replace them.
 */
#include "dialogs/mouse_sheet/sound_lists.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace kv;
namespace fs = std::filesystem;

TEST(SoundLists, SchemesAndAddedFilesRoundTripInTheirLayout)
{
    const std::vector<SoundScheme> schemes
        = { { "tick.wav", "tock.wav", "key.wav", "Quiet" }, { "", "", "", "Nothing" } };
    const std::vector<uint8_t> ssc = WriteSoundSchemes(schemes);
    // count, then name first: length 5, "Quiet".
    const std::vector<uint8_t> head = { 2, 0, 0, 0, 5, 0, 0, 0, 'Q', 'u', 'i', 'e', 't', 8, 0, 0, 0, 't' };
    // The bytes after "Quiet" are length 8 and the 't' of "tick.wav": the name goes first in the
    // file although it is the last field of the struct.
    EXPECT_EQ(std::vector<uint8_t>(ssc.begin(), ssc.begin() + std::ptrdiff_t(head.size())), head);
    EXPECT_EQ(ReadSoundSchemes(ssc), schemes);

    const std::vector<std::string> added = { "/home/me/a.wav", "/tmp/ba.wav" };
    const std::vector<uint8_t> ops = WriteAddedSounds(added);
    // The count takes 4 bytes, then each path takes 4 for its length plus its 14 or 11 characters,
    // 37 in all.
    EXPECT_EQ(ops.size(), 4u + 4 + 14 + 4 + 11);
    EXPECT_EQ(ReadAddedSounds(ops), added);
}

TEST(SoundLists, DamagedFilesKeepWhatCameBefore)
{
    const std::vector<SoundScheme> schemes = { { "a", "b", "c", "one" }, { "d", "e", "f", "two" } };
    const std::vector<uint8_t> ssc = WriteSoundSchemes(schemes);
    // The first scheme ends after the count, four lengths, "one" and the three one-letter sounds:
    // 4 + 16 + 3 + 3 = 26. The loop stops short of the full size, so the second scheme is cut each
    // time.
    const size_t firstEnd = 4 + 4 * 4 + 3 + 3;
    for (size_t cut = 0; cut < ssc.size(); ++cut) {
        const auto got = ReadSoundSchemes(std::span(ssc).first(cut));
        EXPECT_EQ(got.size(), cut >= firstEnd ? 1u : 0u) << cut;
    }
    // A sound name with a folder part costs its whole scheme, while the schemes after it are still
    // read.
    const std::vector<SoundScheme> reaching
        = { { "../../x.wav", "", "", "Out" }, { "", "a/b.wav", "", "Sub" }, { "", "", "ok.wav", "Fine" } };
    ASSERT_EQ(ReadSoundSchemes(WriteSoundSchemes(reaching)).size(), 1u);
    EXPECT_EQ(ReadSoundSchemes(WriteSoundSchemes(reaching))[0].name, "Fine");
    // Read as little-endian, this is a count of 0x7FFFFFFF and a length of 0x7FFFFFF0 with one
    // byte of text behind them.
    const std::vector<uint8_t> hostile = { 0xFF, 0xFF, 0xFF, 0x7F, 0xF0, 0xFF, 0xFF, 0x7F, 'x' };
    EXPECT_TRUE(ReadAddedSounds(hostile).empty());
    EXPECT_TRUE(ReadSoundSchemes(hostile).empty());
}

TEST(SoundLists, TheUsersListsStandOnceWrittenAndTheShippedOnesAreNeverWritten)
{
    kvtest::TempDir dir;
    // Only the shipped folder is created below, so Save has to make the user's folder itself.
    SoundListFiles files { dir / "program" / "sound", dir / "data" / "sound" };
    fs::create_directories(files.shipped);
    const std::vector<uint8_t> shipped = WriteSoundSchemes({ { "c.wav", "d.wav", "k.wav", "Shipped" } });
    std::ofstream(files.shipped / "ssc.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(shipped.data()), std::streamsize(shipped.size()));

    std::vector<std::string> added;
    std::vector<SoundScheme> schemes;
    files.Load(added, schemes);
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_TRUE(added.empty());

    schemes.push_back({ "", "", "", "Mine" });
    added.push_back("/x/y.wav");
    ASSERT_TRUE(files.Save(added, schemes));
    // Emptied so that what is checked next can only come from the files.
    added.clear();
    schemes.clear();
    files.Load(added, schemes);
    // Two and not three: the user's list takes the place of the shipped one and is not joined to
    // it.
    EXPECT_EQ(schemes.size(), 2u);
    EXPECT_EQ(added, std::vector<std::string> { "/x/y.wav" });
    EXPECT_EQ(fs::file_size(files.shipped / "ssc.dat"), shipped.size());
}

} // namespace
