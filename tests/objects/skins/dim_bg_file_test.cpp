// The .dim skin file: the writer's exact bytes, and what the reader makes of
// the variants people write by hand.
#include "objects/skins/dim_bg.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kv {
namespace {

// Binary mode keeps the file's carriage returns, which the byte comparisons depend on. A file that
// cannot be opened yields an empty string, so the comparison fails instead of the helper.
std::string fixtureText()
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/dims/fixture.dim", std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Hands the reader a view of the text's own bytes, without a copy or a terminating zero; the text
// has to outlive only this call.
void loadText(DimBg& skin, std::string_view text)
{
    skin.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(DimBgFile, WriterMatchesTheHandWrittenFileByteForByte)
{
    DimBg skin("/nowhere", "fixture.dim");
    skin.name = "Fixture bubble";
    skin.imgName = "fixture.tga";
    skin.borderMode = 1;
    skin.areaMode = 0;
    skin.bg0 = { 0, 0, 60, 50 };
    skin.bg1 = { 12, 10, 48, 38 };
    skin.textOff = { 2, 1, -2, -3 };
    BArrow& top = skin.Side(ARROW_TOP);
    top.rects = { Rect { 60, 0, 80, 14 }, Rect { 80, 0, 100, 14 } };
    top.places = { 12, 12 };
    top.modes = { 1, 1 };
    top.flag = 1;
    BArrow& right = skin.Side(ARROW_RIGHT);
    // Only the first of the two slots is filled; the second keeps what the constructor gave it,
    // and the expected text covers that too.
    right.rects[0] = { 100, 0, 114, 20 };
    right.places[0] = -3;
    right.modes[0] = 1;
    right.flag = 2;
    BArrow& bottom = skin.Side(ARROW_BOTTOM);
    bottom.rects = { Rect { 60, 20, 80, 36 }, Rect { 80, 20, 100, 36 } };
    bottom.places = { 14, 14 };
    bottom.modes = { 1, 1 };
    bottom.flag = 1;
    EXPECT_EQ(skin.FileText(), fixtureText());

    // Read back, every field comes back, negative numbers included.
    DimBg again("/nowhere", "fixture.dim");
    loadText(again, fixtureText());
    // Writing the loaded skin again compares all the written fields at once: a value lost in
    // reading would show as different text, unless it equals the default.
    EXPECT_EQ(again.FileText(), fixtureText());
    EXPECT_EQ(again.Side(ARROW_RIGHT).places[0], -3);
    EXPECT_EQ(again.textOff, (Rect { 2, 1, -2, -3 }));
}

// Each text goes into a fresh skin, so a key the reader does not take shows as an empty name,
// border mode 1 or the preset rectangle. That is why the texts set border mode 0. With bare line
// feeds only the first key is taken, while three numbers zero the whole rectangle instead of
// leaving 5 6 7 8.
TEST(DimBgFile, ReaderVariants)
{
    struct Case {
        const char* name;
        std::string text;
        std::string skinName;
        int32_t borderMode;
        Rect bg0;
    };
    const Rect unchanged { 5, 6, 7, 8 };
    const std::vector<Case> cases = {
        { "no blanks", "Name=\"A\"\r\nBorderMode=\"0\"\r\nBG0=\"1 2 3 4\"\r\n", "A", 0, { 1, 2, 3, 4 } },
        { "blanks but no equals sign", "Name \"A\"\r\nBorderMode \"0\"\r\n", "A", 0, unchanged },
        { "unquoted", "Name = A b\r\nBorderMode = 0\r\nBG0 = 1 2 3 4\r\n", "A b", 0, { 1, 2, 3, 4 } },
        { "text after the quote", "Name = \"A\" rest\r\nBorderMode = \"0\" 9\r\n", "A", 0, unchanged },
        { "line feeds only", "Name = \"A\"\nBorderMode = \"0\"\nBG0 = \"1 2 3 4\"\n", "A", 1, unchanged },
        { "three numbers", "BG0 = \"1 2 3\"\r\n", "", 1, { 0, 0, 0, 0 } },
        { "other case", "name = \"A\"\r\nbordermode = \"0\"\r\n", "", 1, unchanged },
        { "not a number", "BorderMode = \"x\"\r\n", "", 1, unchanged },
        { "first of repeated keys", "Name = \"A\"\r\nName = \"B\"\r\n", "A", 1, unchanged },
        { "empty file", "", "", 1, unchanged },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimBg skin("/nowhere", "x.dim");
        // Set before loading, so that an untouched rectangle differs from one the reader zeroed.
        skin.bg0 = unchanged;
        loadText(skin, c.text);
        EXPECT_EQ(skin.name, c.skinName);
        EXPECT_EQ(skin.borderMode, c.borderMode);
        EXPECT_EQ(skin.bg0, c.bg0);
    }
}

// Both sides get a position, but only the top gets a mode, so it is the mode that makes a side
// offer arrows.
TEST(DimBgFile, SideWithoutVariantsOffersNoArrows)
{
    DimBg skin("/nowhere", "x.dim");
    loadText(skin, "arrow_pos_left=\"1\"\r\narrow_pos_top=\"1\"\r\narrow_mode_top_1=\"1\"\r\n");
    EXPECT_FALSE(skin.HasArrow(ARROW_LEFT));
    EXPECT_TRUE(skin.HasArrow(ARROW_TOP));
    EXPECT_FALSE(skin.HasArrow(4));
}

TEST(DimBgFile, SaveReportsFailureAndLoadRefusesMissingFiles)
{
    kvtest::TempDir dir;
    DimBg missing(dir.path(), "none.dim");
    EXPECT_FALSE(missing.Load());

    // A folder that cannot exist: its place is taken by a file.
    std::ofstream(dir / "blocked") << "x";
    // The skin's folder is a regular file here, so a.dim cannot be created inside it.
    DimBg skin(dir / "blocked", "a.dim");
    const FileResult r = skin.Save();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(skin.SaveCopyTo(dir / "blocked" / "dims").ok);

    DimBg good(dir.path(), "a.dim");
    good.name = "Saved";
    ASSERT_TRUE(good.Save().ok);
    // A second object has to get the name from disk. The folder holds no picture, and Load still
    // succeeds.
    DimBg back(dir.path(), "a.dim");
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.name, "Saved");
}

} // namespace
} // namespace kv
