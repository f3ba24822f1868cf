// cumbut.dat and the custom sets: the stored order, damaged files, copying a
// set's pictures without overwriting; the built-in styles found on disk.
#include "dialogs/button/custom_face_sets.h"

#include "objects/s_button.h"
#include "objects/shap_list.h"
#include "platform/atomic_file.h"
#include "style_pictures.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CustomFaceSets, CumbutRoundTripsInUpDownOverOrder)
{
    const std::vector<CustomFaceSet> sets { { "a.png", "c.png", "b.png" },
        { "up.tga", "over.tga", "down.tga" } };
    const std::vector<uint8_t> bytes = EncodeCustomFaceSets(sets);
    // Count, then Up "a.png", Down "b.png", Over "c.png".
    const std::vector<uint8_t> head { 2, 0, 0, 0, 5, 'a', '.', 'p', 'n', 'g', 5, 'b', '.', 'p', 'n', 'g', 5,
        'c' };
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    EXPECT_EQ(DecodeCustomFaceSets(bytes), sets);

    kvtest::TempDir dir;
    EXPECT_TRUE(ReadCustomFaceSets(dir / "cumbut.dat").empty());
    ASSERT_TRUE(WriteCustomFaceSets(dir / "cumbut.dat", sets));
    EXPECT_EQ(ReadCustomFaceSets(dir / "cumbut.dat"), sets);
}

TEST(CustomFaceSets, DamagedFilesKeepWhatReadsAndRefuseFolders)
{
    std::vector<uint8_t> bytes
        = EncodeCustomFaceSets({ { "a.png", "b.png", "c.png" }, { "d.png", "e.png", "f.png" } });
    // Cut inside the second set: the first stays.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    EXPECT_EQ(DecodeCustomFaceSets(cut).size(), 1u);
    // A count beyond the bytes gives nothing.
    bytes[3] = 0x7F;
    EXPECT_TRUE(DecodeCustomFaceSets(bytes).empty());
    // Names reaching out of the images folder are left out.
    const auto outside = EncodeCustomFaceSets(
        { { "../x.png", "b.png", "c.png" }, { "a.png", "/etc/p", "c.png" }, { "a.png", "b.png", "c.png" } });
    EXPECT_EQ(DecodeCustomFaceSets(outside).size(), 1u);
}

TEST(CustomFaceSets, AddingCopiesWithoutOverwriting)
{
    kvtest::TempDir dir;
    std::filesystem::create_directories(dir / "mine");
    WriteText(dir / "mine" / "up.png", "UP");
    WriteText(dir / "mine" / "over.png", "OVER");
    WriteText(dir / "mine" / "down.png", "DOWN");
    const auto images = dir / "images";
    std::filesystem::create_directories(images);
    WriteText(images / "over.png", "someone else's"); // a different picture of that name
    WriteText(images / "down.png", "DOWN"); // the same picture

    CustomFaceSet set;
    const std::array<std::string, 3> paths { (dir / "mine" / "up.png").string(),
        (dir / "mine" / "over.png").string(), (dir / "mine" / "down.png").string() };
    ASSERT_TRUE(AddCustomFaceSet(paths, images, set));
    EXPECT_EQ(set, (CustomFaceSet { "up.png", "over_1.png", "down.png" }));
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadWholeFile(images / "over.png", kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "someone else's");

    EXPECT_FALSE(AddCustomFaceSet({ paths[0], "", paths[2] }, images, set));
    EXPECT_FALSE(AddCustomFaceSet({ paths[0], (dir / "missing.png").string(), paths[2] }, images, set));
}

TEST(CustomFaceSets, StylesOnDisk)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    for (int n : { 0, 2 })
        for (int k = 0; k < 3; ++k)
            kvtest::WriteStyleTga(dir / ButtonStyleFileName(n, k));
    EXPECT_EQ(ExistingButtonStyles(dir.path()), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(StyleOfFaceName("button2_0.tga"), 2);
    EXPECT_EQ(StyleOfFaceName("Button2_0.tga"), -1);

    ShapList container;
    SButton button(0, 1000);
    ApplyButtonStyle(button, 2, dir.path(), container);
    EXPECT_EQ(button.faceNames[1], "button2_1.tga");
    EXPECT_NE(button.faceItems[2], nullptr);
    // The fourth picture of this style is missing.
    EXPECT_EQ(button.faceNames[3], "");
    EXPECT_EQ(button.faceItems[3], nullptr);
    EXPECT_EQ(container.images.size(), 3u);
    button.ReleaseResources();
}

} // namespace
} // namespace kv
