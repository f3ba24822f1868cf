/*
 * Checks the pointer library from its bytes up: the record format of arrow.dat, the loading of
 * picture files, the list that joins the two, and the choice between the shipped list and the
 * user's own. Records are written and read in memory first, including damaged and unsuitable ones.
 * The later tests put lists and pictures into private folders and go through load, add, remove,
 * save and load again.
 */
#include "dialogs/mouse_sheet/pointer_library.h"

#include "mouse_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;
using kvtest::ReadFile;
using kvtest::WriteFile;
using kvtest::WritePicture;
namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b)
{
    return b;
}

TEST(PointerRecords, WriteTheFileLayoutAndReadItBack)
{
    // The negative hotspot shows that coordinates are signed: -2 is stored as FE FF FF FF, low
    // byte first. The 9 in the expected bytes is the length of "arrow.png".
    const std::vector<PointerRecord> records = { { "arrow.png", 3, -2 }, { "hand é.tga", 0, 17 } };
    const std::vector<uint8_t> bytes = WritePointerRecords(records);
    // count, then hotspot x, hotspot y, name length and name per entry.
    const std::vector<uint8_t> head
        = Bytes({ 2, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 'a', 'r' });
    // Must stop the test when the output is too short, since the next line takes head.size() bytes
    // from it.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(head.size())), head);
    EXPECT_EQ(ReadPointerRecords(bytes), records);
    EXPECT_TRUE(ReadPointerRecords({}).empty());
}

TEST(PointerRecords, DamagedFilesKeepTheEntriesBeforeTheDamage)
{
    const std::vector<PointerRecord> records = { { "a.png", 1, 2 }, { "b.png", 3, 4 } };
    const std::vector<uint8_t> whole = WritePointerRecords(records);
    // Every cut through the second entry keeps the first.
    const size_t secondStart = 4 + 12 + 5;
    // The first entry ends at byte 21: 4 for the count, 12 for its three numbers and 5 for
    // "a.png". The whole is 38 bytes, so the cuts run from 21, with nothing of the second entry
    // left, to 37, with only its last byte gone.
    for (size_t cut = secondStart; cut < whole.size(); ++cut) {
        const auto got = ReadPointerRecords(std::span(whole).first(cut));
        ASSERT_EQ(got.size(), 1u) << cut;
        EXPECT_EQ(got[0], records[0]);
    }
    // A count far larger than the data, a negative count, a name length
    // beyond the end or negative.
    EXPECT_EQ(ReadPointerRecords(Bytes({ 0xFF, 0xFF, 0xFF, 0x7F })).size(), 0u);
    EXPECT_EQ(ReadPointerRecords(Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 })).size(), 0u);
    // One entry is announced with both hotspots 0, but the data ends right after a name length of
    // 0x7FFFFFFF; the case below has -1 there.
    EXPECT_TRUE(
        ReadPointerRecords(Bytes({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F })).empty());
    EXPECT_TRUE(
        ReadPointerRecords(Bytes({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF })).empty());
}

TEST(PointerRecords, NamesThatReachOutsideTheLibraryFolderAreRefused)
{
    // Both kinds of slash count as leaving the folder, whatever the platform, and so do ".." and
    // an empty name. The good entry stands last to show that refused ones are skipped without
    // ending the reading.
    const std::vector<PointerRecord> records = { { "../../etc/passwd", 0, 0 }, { "sub/arrow.png", 0, 0 },
        { "..\\x.png", 0, 0 }, { "..", 0, 0 }, { "", 0, 0 }, { "ok.png", 5, 6 } };
    const auto got = ReadPointerRecords(WritePointerRecords(records));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ok.png");
}

TEST(PointerRecords, LegacyNamesAreReadAsWindows1252)
{
    // E9 is é in Windows-1252 but, followed by a full stop, is not valid UTF-8. The name therefore
    // grows from 5 bytes in the file to 6 in memory.
    const std::vector<uint8_t> bytes
        = Bytes({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'c', 0xE9, '.', 'p', 'n' });
    const auto got = ReadPointerRecords(bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "c\xC3\xA9.pn");
}

TEST(PointerPictures, OnlyPngAndTgaFilesGiveAPicture)
{
    kvtest::TempDir dir;
    WritePicture(dir / "a.png", 7, 5, Qt::red);
    WritePicture(dir / "b.TGA", 4, 9, QColor(0, 0, 255, 128));
    // WritePicture writes PNG data for any ending but TGA, so this file holds a readable picture
    // and is refused for its ending alone. d.png is the reverse: a good ending with no picture
    // behind it.
    WritePicture(dir / "c.bmp", 4, 4, Qt::red);
    WriteFile(dir / "d.png", "not a picture");

    const auto png = LoadPictureFile(dir / "a.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 7);
    EXPECT_EQ(png->height(), 5);
    EXPECT_EQ(png->bitCount(), 32);
    EXPECT_EQ(png->pixel(0, 0) >> 24, 0xFFu) << "a picture without transparency is opaque";
    const auto tga = LoadPictureFile(dir / "b.TGA");
    ASSERT_TRUE(tga);
    EXPECT_EQ(tga->height(), 9);
    EXPECT_FALSE(LoadPictureFile(dir / "c.bmp"));
    EXPECT_FALSE(LoadPictureFile(dir / "d.png"));
    EXPECT_FALSE(LoadPictureFile(dir / "missing.png"));
}

TEST(MouseArrowLibrary, LoadsSavesAndAddsByExactName)
{
    kvtest::TempDir dir;
    WritePicture(dir / "mouse" / "one.png", 8, 12, Qt::green);
    const auto bytes = WritePointerRecords({ { "one.png", 1, 2 }, { "gone.png", 3, 4 } });
    WriteFile(dir / "mouse" / "arrow.dat", std::string(bytes.begin(), bytes.end()));

    MouseArrow library;
    EXPECT_TRUE(library.Load(dir / "mouse" / "arrow.dat"));
    ASSERT_EQ(library.entries.size(), 2u);
    EXPECT_EQ(library.folder, dir / "mouse");
    ASSERT_TRUE(library.entries[0]->picture);
    EXPECT_EQ(library.entries[0]->picture->height(), 12);
    EXPECT_FALSE(library.entries[1]->picture) << "a missing picture gives an entry without one";

    EXPECT_EQ(library.Add("one.png", 9, 9), nullptr);
    ma* added = library.Add("ONE.png", 5, 6);
    ASSERT_NE(added, nullptr) << "names are compared with case";
    EXPECT_EQ(added->folder, dir / "mouse");
    // Drops gone.png, so the saved list must hold one.png and ONE.png in that order.
    library.Remove(1);
    ASSERT_TRUE(library.Save());

    std::vector<uint8_t> saved;
    const std::string text = ReadFile(dir / "mouse" / "arrow.dat");
    saved.assign(text.begin(), text.end());
    EXPECT_EQ(
        ReadPointerRecords(saved), (std::vector<PointerRecord> { { "one.png", 1, 2 }, { "ONE.png", 5, 6 } }));

    // A list file that does not exist counts as an empty library, not as a failed load.
    MouseArrow missing;
    EXPECT_TRUE(missing.Load(dir / "nowhere" / "arrow.dat"));
    EXPECT_TRUE(missing.entries.empty());
}

class ProgramPointerLibrary : public kvtest::MouseSheetTest { };

TEST_F(ProgramPointerLibrary, TheUsersListInTheDataFolderStandsOnceWritten)
{
    const fs::path shipped = app.GetProgramFolder() / "mouse";
    const fs::path own = app.GetDataFolder() / "mouse";
    WritePicture(shipped / "arrow1.png", 10, 10, Qt::black);
    const auto list = WritePointerRecords({ { "arrow1.png", 2, 3 } });
    WriteFile(shipped / "arrow.dat", std::string(list.begin(), list.end()));

    // The user has no list yet, so the shipped entries are loaded, but file_path already names the
    // user's file: a later save goes there.
    LoadPointerLibrary();
    MouseArrow& library = PointerLibrary();
    ASSERT_EQ(library.entries.size(), 1u);
    EXPECT_EQ(library.entries[0]->folder, shipped);
    ASSERT_TRUE(library.entries[0]->picture);
    EXPECT_EQ(library.file_path, own / "arrow.dat");

    WritePicture(own / "mine.png", 6, 6, Qt::white);
    ASSERT_NE(library.Add("mine.png", 1, 1), nullptr);
    ASSERT_TRUE(SavePointerLibrary());

    // Now the user's list is read. It holds both entries, and each gets the folder where its
    // picture lies: arrow1.png is still found in the program folder, mine.png in the data folder.
    LoadPointerLibrary();
    ASSERT_EQ(library.entries.size(), 2u);
    EXPECT_EQ(library.entries[0]->folder, shipped);
    EXPECT_EQ(library.entries[1]->folder, own);
    EXPECT_TRUE(library.entries[1]->picture);
    EXPECT_EQ(ReadFile(shipped / "arrow.dat"), std::string(list.begin(), list.end()))
        << "the program folder is not written";
    // The library is shared by the whole program and outlives this test, so its entries, which
    // name this test's folders, must not stay for the next one.
    library.Clear();
}

} // namespace
