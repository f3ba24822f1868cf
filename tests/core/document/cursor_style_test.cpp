// Pointer-style pictures: found in the program folder by style number, loaded
// with the project, and a missing one turns the style off.
#include "core/document/cursor_style.h"

#include "core/document/glimpser.h"
#include "fake_document_objects.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// A 2 × 1 uncompressed 24-bit picture, stored top row first: red, then green.
void writeStylePicture(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    const uint8_t bytes[] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, // header
        0, 0, 255, 0, 255, 0 }; // blue, green, red per pixel
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller looks for it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class CursorStyle : public ::testing::Test {
protected:
    // The order of these members matters: app is built from the program folder's path, so that
    // folder has to exist first. Destruction runs in reverse, so appScope ends before the app it
    // refers to is gone.
    kvtest::TempDir program;
    kvtest::FakeAppServices app { program.path() };
    kvtest::ScopedAppServices appScope { app };
    kvtest::ScopedFakeDocumentObjects objectsScope;
    kvtest::TempDir dir;
};

TEST_F(CursorStyle, TheStylePictureIsReadAsAlphaRedGreenBlueAndAMissingOneTurnsTheStyleOff)
{
    writeStylePicture(program / "images" / "cur3_0.tga");
    EXPECT_EQ(cursor_style_picture(3), program / "images" / "cur3_0.tga");
    struct Case {
        uint8_t style;
        bool picture;
        uint8_t styleAfter;
    };
    // Style 7 has no file in images, so loading drops it to 0; style 3 finds cur3_0.tga and stays
    // 3. Style 0 has no picture to begin with.
    for (const Case c : { Case { 0, false, 0 }, Case { 7, false, 0 }, Case { 3, true, 3 } }) {
        SCOPED_TRACE(int(c.style));
        glimpser doc;
        doc.cursor_style = c.style;
        SurfacePtr picture = doc.load_cursor_style();
        EXPECT_EQ(doc.cursor_style, c.styleAfter);
        ASSERT_EQ(bool(picture), c.picture);
        if (!picture)
            continue;
        EXPECT_EQ(picture->depth(), 32);
        EXPECT_EQ(picture->width(), 2);
        EXPECT_EQ(picture->red_mask(), 0xFF00u);
        const uint8_t* p = picture->pixels();
        // The file's first pixel 0, 0, 255 comes out as 255, 255, 0, 0: an added alpha of 255,
        // then red, green and blue. The second pixel, green, becomes 255, 0, 255, 0.
        EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t> { 255, 255, 0, 0, 255, 0, 255, 0 }));
    }
}

TEST_F(CursorStyle, ALoadedProjectHoldsItsStylePictureOrFallsBackToTheRecordedPointer)
{
    const fs::path picture = program / "images" / "cur3_0.tga";
    writeStylePicture(picture);
    glimpser saved;
    saved.cursor_style = 3;
    saved.name = "styled";
    saved.folder = dir.path().string();
    ASSERT_TRUE(saved.save());
    const fs::path file = dir / "styled.kvr";

    glimpser withPicture;
    ASSERT_TRUE(withPicture.load(file));
    EXPECT_EQ(withPicture.cursor_style, 3);
    ASSERT_TRUE(withPicture.cursor_style_bitmap);
    EXPECT_EQ(withPicture.cursor_style_bitmap->width(), 2);

    // The project file still records style 3, so only the missing picture can make the next load
    // end with style 0 and no bitmap.
    fs::remove(picture);
    glimpser without;
    ASSERT_TRUE(without.load(file));
    EXPECT_EQ(without.cursor_style, 0);
    EXPECT_FALSE(without.cursor_style_bitmap);
}

} // namespace
} // namespace kv
