// The skin library: scanning folders, finding skins by file name, and the
// user's copies in the data folder taking the place of shipped skins.
#include "objects/skins/dim_manager.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kv {
namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Creates the folder first, because an ofstream doesn't make missing folders. The stream is a
// temporary, so the file is flushed and closed before the function returns and a scan can read it
// at once.
void writeSkin(const std::filesystem::path& file, const std::string& name)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "Name = \"" << name << "\"\r\nImgName = \"pic.tga\"\r\n";
}

TEST(DimManager, ScansAddOnlyNewFilesAndFindIsExact)
{
    kvtest::TempDir dir;
    writeSkin(dir / "b.dim", "Bee");
    writeSkin(dir / "a.dim", "Ay");
    std::ofstream(dir / "notes.txt") << "x";
    DimManager library;
    int calls = 0;
    // The progress callback runs once for each skin file. The total is 2 although the folder holds
    // three files, since notes.txt isn't counted.
    library.LoadFolder(dir.path(), [&](size_t total, size_t) {
        EXPECT_EQ(total, 2u);
        ++calls;
    });
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(library.GetCount(), 2u);
    // a.dim was written after b.dim yet comes first, so the list doesn't follow the order of
    // creation.
    EXPECT_EQ(library.GetAt(0)->name, "Ay");
    DimBg* a = library.Find("a.dim");
    ASSERT_TRUE(a);
    EXPECT_FALSE(library.Find("A.dim"));
    EXPECT_FALSE(library.Find("a"));

    library.LoadFolder(dir.path());
    EXPECT_EQ(library.GetCount(), 2u);
    writeSkin(dir / "c.dim", "Sea");
    // The file goes but its entry doesn't: two loaded skins plus c.dim make the 3 expected below.
    std::filesystem::remove(dir / "b.dim");
    library.LoadFolder(dir.path());
    EXPECT_EQ(library.GetCount(), 3u);
    // Pointers handed out by Find have to survive a later scan that adds entries.
    EXPECT_EQ(library.Find("a.dim"), a);
    EXPECT_TRUE(library.Find("b.dim")); // stays loaded
}

TEST(DimManager, EditedSkinIsSavedToTheDataFolderAndTakesThePlaceOfTheShippedOne)
{
    kvtest::TempDir program, data;
    writeSkin(program / "dims" / "a.dim", "Ay");
    writeSkin(program / "dims" / "b.dim", "Bee");
    std::ofstream(program / "dims" / "pic.tga") << "picture bytes";
    // Kept from before the edit, to show that saving leaves the shipped file byte for byte as it
    // was.
    const std::string shipped = readAll(program / "dims" / "a.dim");

    DimManager library;
    library.LoadFolder(program / "dims");
    // data/dims doesn't exist yet, so scanning a missing folder must do no harm; Find still gives
    // the shipped skin.
    library.LoadFolder(data / "dims");
    DimBg* a = library.Find("a.dim");
    ASSERT_TRUE(a);
    a->name = "Ay edited";
    a->bg0 = { 1, 2, 3, 4 };
    ASSERT_TRUE(a->SaveCopyTo(data / "dims").ok);
    EXPECT_EQ(readAll(program / "dims" / "a.dim"), shipped);
    // The picture named by ImgName goes along with the copy.
    EXPECT_EQ(readAll(data / "dims" / "pic.tga"), "picture bytes");

    library.LoadFolder(data / "dims");
    DimBg* copy = library.Find("a.dim");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->folder, data / "dims");
    EXPECT_EQ(copy->name, "Ay edited");
    EXPECT_EQ(copy->bg0, (Rect { 1, 2, 3, 4 }));
    const std::vector<DimBg*> visible = library.VisibleSkins();
    // Two files named a.dim and one b.dim are loaded, but only two skins are visible: the copy
    // stands where the shipped a.dim stood, ahead of Bee.
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0], copy);
    EXPECT_EQ(visible[1]->name, "Bee");
}

} // namespace
} // namespace kv
