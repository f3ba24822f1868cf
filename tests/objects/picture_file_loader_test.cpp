/*
 * Loads picture files through LoadPictureFile and checks what lands in the SImageItem: a packed
 * image with the right size that can be turned into a bitmap, or a refusal that leaves the item
 * without a picture. Each test works in its own temporary directory, filled with copies of sample
 * images, junk bytes or FIFOs, so the extension can be varied independently of the content.
 */
#include "objects/picture_file_loader.h"

#include "objects/s_image_item.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/unwritten_fifo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path kImages = fs::path(KV_TEST_DATA_DIR) / "images";

// Every extension the image library reads becomes a picture item of the
// file's size (sizes as ImageMagick's identify reports them), whatever the
// case of the extension.
TEST(PictureFileLoader, ImageLibraryFilesBecomePictureItems)
{
    struct Case {
        const char* file;
        // Must differ from row to row: all copies share one directory, and copy_file throws when
        // the target already exists.
        const char* copyAs;
        Size size;
    };
    const Case cases[] = {
        { "colour.jpg", "a.jpg", { 37, 21 } },
        { "colour.jpg", "b.JPEG", { 37, 21 } },
        { "grey.jpg", "c.jpe", { 37, 21 } },
        { "rgb.png", "d.png", { 13, 7 } },
        { "rgba.png", "e.PNG", { 13, 7 } },
        { "t2_24.tga", "f.tga", { 13, 7 } },
        { "t10_32.tga", "g.Tga", { 13, 7 } },
    };
    kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyAs);
        const fs::path path = dir / c.copyAs;
        fs::copy_file(kImages / c.file, path);
        SImageItem item;
        ASSERT_TRUE(LoadPictureFile(path, item));
        EXPECT_EQ(item.gif, nullptr);
        ASSERT_FALSE(item.packedImage.empty());
        EXPECT_EQ(item.GetSize(), c.size);
        // The packed image alone gives GetSize its answer above; the bitmap is unpacked from it
        // here and must agree with that size.
        item.CreateBitmap();
        ASSERT_NE(item.bitmap, nullptr);
        EXPECT_EQ((Size { item.bitmap->width(), item.bitmap->height() }), item.GetSize());
    }
}

TEST(PictureFileLoader, DamagedOrUnknownFilesAreRefused)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> junk { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c' };
    for (const char* name : { "a.jpg", "b.png", "c.tga", "d.tif" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteFileAtomically(dir / name, { std::span<const uint8_t>(junk) }));
        // A fresh item for each name, so HasPicture reflects this load alone.
        SImageItem item;
        EXPECT_FALSE(LoadPictureFile(dir / name, item));
        EXPECT_FALSE(item.HasPicture());
    }
    SImageItem item;
    EXPECT_FALSE(LoadPictureFile(dir / "missing.png", item));
    // A FIFO named like a picture is refused without waiting for a writer.
    for (const char* name : { "fifo.png", "fifo.gif", "fifo.bmp" }) {
        SCOPED_TRACE(name);
        kvtest::UnwrittenFifo fifo(dir / name);
        // If the FIFO could not be created, the path would merely be missing, which is refused
        // anyway, and the check would say nothing about FIFOs.
        ASSERT_TRUE(fifo.made());
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { return LoadPictureFile(fifo.path(), item); }));
        EXPECT_FALSE(item.HasPicture());
    }
}

} // namespace
} // namespace kv
