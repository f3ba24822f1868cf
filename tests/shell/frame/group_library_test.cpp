/*
 * Checks how a group library is written and read back, and above all that a file it could not read
 * in full is not lost. PlainCodec and Group supply simple objects in place of real groups, and
 * LibraryFile yields real file bytes that the tests then spoil at chosen places. What Load found
 * decides what a later Save does: an unchanged library leaves a partly read file alone, while a
 * changed one writes a new file and keeps the old as a backup.
 */
#include "shell/group_library.h"

#include "objects/shap.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Groups stand in as plain objects: the library only needs a record that
// reads back what it wrote.
GroupCodec PlainCodec(int* links = nullptr)
{
    GroupCodec codec;
    codec.create = [] {
        auto group = std::make_unique<Shap>(0, 0);
        // The same type that Group sets, so records are read into the kind of object that wrote
        // them.
        group->type = 21;
        return group;
    };
    // Counts the calls when a counter is given. The pointer is copied into the codec, so the
    // counter must outlive the library that uses it.
    codec.linkImages = [links](Shap&, ShapList&) {
        if (links)
            ++*links;
    };
    return codec;
}

std::unique_ptr<Shap> Group(int x1)
{
    auto group = std::make_unique<Shap>(100, 900);
    group->type = 21;
    group->x1 = x1;
    return group;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(ReadWholeFile(path, bytes).ok);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(WriteFileAtomically(path, { bytes }).ok);
}

// A file written by the library with the given groups.
std::vector<uint8_t> LibraryFile(const std::vector<int>& xs)
{
    kvtest::TempDir dir;
    GroupLibrary library(PlainCodec());
    for (size_t i = 0; i < xs.size(); ++i)
        library.Add("group " + std::to_string(i), Group(xs[i]));
    EXPECT_TRUE(library.Save(dir / "group.dat"));
    return Bytes(dir / "group.dat");
}

TEST(GroupLibrary, RoundTripKeepsNamesOrderAndRecords)
{
    kvtest::TempDir dir;
    const auto path = dir / "sub" / "group.dat"; // the data folder may not exist yet
    {
        GroupLibrary library(PlainCodec());
        library.Add("arrows", Group(5));
        library.Add("Überschrift", Group(7));
        ASSERT_TRUE(library.Save(path));
    }
    const std::vector<uint8_t> bytes = Bytes(path);
    Archive ar = Archive::forReading(bytes);
    // The file starts with 20 and the number of groups, and each group's name comes before its
    // record.
    EXPECT_EQ(ar.readInt32(), 20);
    EXPECT_EQ(ar.readInt32(), 2);
    EXPECT_EQ(ar.readString(), "arrows");

    int links = 0;
    GroupLibrary loaded(PlainCodec(&links));
    ASSERT_EQ(loaded.Load(path), GroupLibrary::LoadResult::Loaded);
    ASSERT_EQ(loaded.entries().size(), 2u);
    EXPECT_EQ(loaded.entries()[0].name, "arrows");
    EXPECT_EQ(loaded.entries()[0].group->x1, 5);
    EXPECT_EQ(loaded.entries()[0].group->startTime, 100);
    EXPECT_EQ(loaded.entries()[1].name, "Überschrift");
    EXPECT_EQ(loaded.entries()[1].group->x1, 7);
    // Images are linked once for each group loaded.
    EXPECT_EQ(links, 2);
    // An unchanged, fully read library writes the same bytes again.
    ASSERT_TRUE(loaded.Save(path));
    EXPECT_EQ(Bytes(path), bytes);
}

TEST(GroupLibrary, MissingFileGivesAnEmptyLibraryThatSaves)
{
    kvtest::TempDir dir;
    GroupLibrary library(PlainCodec());
    EXPECT_EQ(library.Load(dir / "group.dat"), GroupLibrary::LoadResult::Missing);
    EXPECT_TRUE(library.entries().empty());
    EXPECT_TRUE(library.Save(dir / "group.dat"));
    // The two header numbers alone, 20 and a count of 0, each four bytes with the low byte first.
    EXPECT_EQ(Bytes(dir / "group.dat"), (std::vector<uint8_t> { 20, 0, 0, 0, 0, 0, 0, 0 }));
}

// Files the library cannot read fully stay as they are when the library is
// saved unchanged (as at every exit).
TEST(GroupLibrary, FileThatDidNotLoadFullyIsNotOverwritten)
{
    std::vector<uint8_t> tooMany = LibraryFile({ 1 });
    // Bytes 4 to 7 hold the count, low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    tooMany[4] = 0x2C; // count 300
    tooMany[5] = 0x01;
    std::vector<uint8_t> cutShort = LibraryFile({ 1, 2 });
    // Five bytes less reach only into the last record, so the first group can still be read.
    cutShort.resize(cutShort.size() - 5);
    std::vector<uint8_t> negative = LibraryFile({});
    // The top byte of the count; 0x80 sets its sign bit and makes it negative.
    negative[7] = 0x80;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        GroupLibrary::LoadResult result;
        // Groups left in the library after Load; those read before the damage are kept.
        size_t groups;
        bool codec;
    } cases[] = {
        { "count 300", tooMany, GroupLibrary::LoadResult::TooMany, 0, true },
        { "negative count", negative, GroupLibrary::LoadResult::TooMany, 0, true },
        { "cut in the second group", cutShort, GroupLibrary::LoadResult::Damaged, 1, true },
        { "no reader for groups", LibraryFile({ 3 }), GroupLibrary::LoadResult::Unreadable, 0, false },
        { "shorter than its header", { 20, 0, 0 }, GroupLibrary::LoadResult::Damaged, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        const auto path = dir / "group.dat";
        WriteBytes(path, c.bytes);
        {
            // An empty codec has no create function, so even a sound file gives no groups and
            // counts as Unreadable.
            GroupLibrary library(c.codec ? PlainCodec() : GroupCodec {});
            EXPECT_EQ(library.Load(path), c.result);
            EXPECT_EQ(library.entries().size(), c.groups);
            EXPECT_TRUE(library.keepsFile());
            // Save reports success although it leaves the file as it was, so an exit without
            // changes raises no error.
            EXPECT_TRUE(library.Save(path));
        }
        EXPECT_EQ(Bytes(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(dir / "group.dat.bak"));
    }
}

TEST(GroupLibrary, ChangedLibraryKeepsTheUnreadFileAsBackup)
{
    kvtest::TempDir dir;
    const auto path = dir / "group.dat";
    std::vector<uint8_t> damaged = LibraryFile({ 1, 2 });
    damaged.resize(damaged.size() - 5);
    WriteBytes(path, damaged);

    GroupLibrary library(PlainCodec());
    ASSERT_EQ(library.Load(path), GroupLibrary::LoadResult::Damaged);
    // This change makes Save write the file instead of leaving it alone.
    library.Add("new", Group(9));
    ASSERT_TRUE(library.Save(path));
    // The backup holds the old bytes in full, including the part that could not be read.
    EXPECT_EQ(Bytes(dir / "group.dat.bak"), damaged);

    GroupLibrary again(PlainCodec());
    ASSERT_EQ(again.Load(path), GroupLibrary::LoadResult::Loaded);
    // The new file has the one group that was read plus the added one; what remains of the second
    // old group is only in the backup.
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[0].group->x1, 1);
    EXPECT_EQ(again.entries()[1].name, "new");
}

TEST(GroupLibrary, FailedSaveKeepsThePreviousFile)
{
    kvtest::TempDir dir;
    const auto blocker = dir / "file";
    WriteBytes(blocker, { 1 });
    GroupLibrary library(PlainCodec());
    library.Add("x", Group(1));
    EXPECT_FALSE(library.Save(blocker / "group.dat")); // its folder is a file
    // The failed save must not replace or change the file that stands where the folder should be.
    EXPECT_EQ(Bytes(blocker), (std::vector<uint8_t> { 1 }));
}

} // namespace
} // namespace kv
