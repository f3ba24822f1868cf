/*
 * Drives PointerPageModel against a document with two cursor shapes and a picture library kept in
 * a real folder. The page works on both in place, so the tests read doc and library directly after
 * each call. A test selects a library row or browses to a file, which fills the preview, then may
 * click a hotspot there and call Replace, Add or Delete. Ok or Cancel ends the page: Ok keeps the
 * shapes and writes the library, Cancel puts the shapes back as they were when the page opened.
 */
#include "dialogs/mouse_sheet/pointer_page_model.h"

#include "mouse_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;
using kvtest::WritePicture;
namespace fs = std::filesystem;

class PointerPage : public kvtest::MouseSheetTest {
protected:
    PointerPage()
    {
        // The two pictures differ in size, so a height or width read later tells which one was
        // used.
        libraryFolder = dir / "library";
        WritePicture(libraryFolder / "big.png", 20, 80, Qt::red);
        WritePicture(libraryFolder / "small.tga", 10, 10, Qt::blue);
        library.folder = libraryFolder;
        // The library is written here; the Ok test looks for this file.
        library.file_path = libraryFolder / "arrow.dat";
        // The order of Add fixes the rows: big.png is row 0 with hotspot (4, 5), small.tga is row
        // 1 with hotspot (1, 1).
        library.Add("big.png", 4, 5);
        library.Add("small.tga", 1, 1);
        doc.track.cursor_count = 2;
        doc.track.cursors[1] = cursor_item::arrow();
    }

    fs::path libraryFolder;
    MouseArrow library;
};

TEST_F(PointerPage, ReplaceGivesEachShapeItsOwnPictureAndCancelRestoresEverything)
{
    // The pointer is kept so that the check after Cancel can ask for this same object and not just
    // an equal picture.
    auto earlier = std::shared_ptr<const Dib>(CreateDib32(3, 3));
    doc.track.cursors[1].replacement = earlier;
    doc.track.cursors[1].replacement_hotspot_x = 2;

    // Built after the edits above, because Cancel goes back to what the document holds at this
    // point.
    PointerPageModel page(&doc, library);
    EXPECT_EQ(page.cursorSelection(), 0);
    EXPECT_FALSE(page.canReplace()) << "no library row is selected yet";
    page.SelectLibrary(0);
    ASSERT_TRUE(page.canReplace());
    page.Replace();
    // Library row 0 stays selected while the cursor row changes, so both shapes are replaced from
    // one entry.
    page.SelectCursor(1);
    page.Replace();

    const cursor_item& a = doc.track.cursors[0];
    const cursor_item& b = doc.track.cursors[1];
    // Stops the test here if a picture is missing, since the lines below dereference both.
    ASSERT_TRUE(a.replacement && b.replacement);
    EXPECT_NE(a.replacement, b.replacement) << "two shapes replaced from one entry hold their own copies";
    EXPECT_NE(a.replacement, library.entries[0]->picture);
    EXPECT_EQ(a.replacement->height(), 80);
    EXPECT_EQ(b.replacement_hotspot_x, 4);
    EXPECT_EQ(b.replacement_hotspot_y, 5);
    // Row 0 is as tall as its new 20 by 80 picture. Row 5 lies past the two shapes, and a row
    // without a picture is 6 high.
    EXPECT_EQ(page.cursorRowHeight(0), 80);
    EXPECT_EQ(page.cursorRowHeight(5), 6);

    page.Cancel();
    // Shape 0 had no replacement at opening and ends empty again; shape 1 goes from hotspot (4, 5)
    // back to (2, 0).
    EXPECT_FALSE(doc.track.cursors[0].replacement);
    EXPECT_EQ(doc.track.cursors[1].replacement, earlier);
    EXPECT_EQ(doc.track.cursors[1].replacement_hotspot_x, 2);
    EXPECT_EQ(doc.track.cursors[1].replacement_hotspot_y, 0);
}

TEST_F(PointerPage, ResumeAndOkLeaveTheRecordedShapeAndWriteTheLibrary)
{
    PointerPageModel page(&doc, library);
    page.SelectLibrary(1);
    page.Replace();
    // Resume is on offer while the selected shape has a replacement, and taking it back ends the
    // offer.
    EXPECT_TRUE(page.canResume());
    page.Resume();
    EXPECT_FALSE(page.canResume());
    ASSERT_TRUE(page.Ok());
    EXPECT_FALSE(doc.track.cursors[0].replacement);
    EXPECT_EQ(doc.track.cursors[0].replacement_hotspot_x, 0);
    EXPECT_TRUE(fs::exists(libraryFolder / "arrow.dat"));
}

// A clicked hotspot stays pending in the preview and is written to its library entry on moving to
// another row.
TEST_F(PointerPage, TheEditedHotspotReachesTheEntryItCameFromOnly)
{
    PointerPageModel page(&doc, library);
    EXPECT_FALSE(page.ClickPreview(3, 3, 80, 80)) << "no picture in the preview";
    page.SelectLibrary(0);
    // A frame 80 wide has x from 0 to 79, so 80 is the first position outside.
    EXPECT_FALSE(page.ClickPreview(80, 3, 80, 80)) << "outside the frame";
    // The 20 by 80 picture is neither scaled nor centred for the click: point (7, 9) of the frame
    // becomes hotspot (7, 9).
    ASSERT_TRUE(page.ClickPreview(7, 9, 80, 80));
    EXPECT_EQ(library.entries[0]->hotspot_x, 4) << "not before another row, Replace or OK";
    page.SelectLibrary(1);
    EXPECT_EQ(library.entries[0]->hotspot_x, 7);
    EXPECT_EQ(library.entries[0]->hotspot_y, 9);

    // A hotspot set and then left by browsing to another file goes nowhere.
    page.SelectLibrary(0);
    page.ClickPreview(1, 2, 80, 80);
    // Browsing cuts the tie to entry 0, so the pending (1, 2) is dropped and the entry keeps (7,
    // 9).
    page.Browse(dir / "elsewhere" / "other.png");
    page.SelectLibrary(1);
    EXPECT_EQ(library.entries[0]->hotspot_x, 7);
}

TEST_F(PointerPage, AddCopiesFromElsewhereButNeverAddsANameTwice)
{
    const fs::path outside = dir / "mine";
    WritePicture(outside / "new.png", 12, 16, Qt::green);
    // Shares its name with library row 0 but is 30 wide and not 20, so the width shows which
    // picture the entry holds.
    WritePicture(outside / "big.png", 30, 30, Qt::green);
    PointerPageModel page(&doc, library);

    page.Browse(outside / "new.png");
    EXPECT_TRUE(page.canAdd());
    ASSERT_TRUE(page.preview().picture);
    // Add returns the row of the new entry, here 2 after rows 0 and 1, or -1 if the name is
    // already listed.
    const int row = page.Add();
    ASSERT_EQ(row, 2);
    EXPECT_EQ(page.librarySelection(), 2);
    EXPECT_TRUE(fs::exists(libraryFolder / "new.png"));
    EXPECT_EQ(library.entries[2]->folder, libraryFolder);
    EXPECT_EQ(page.libraryRowHeight(2), 16);

    // The same name again: the file is copied over, no entry is added, and
    // the entry keeps the picture it had.
    page.Browse(outside / "big.png");
    EXPECT_EQ(page.Add(), -1);
    EXPECT_EQ(library.entries.size(), 3u);
    EXPECT_EQ(library.entries[0]->picture->width(), 20);

    // A JPEG makes an entry without picture.
    kvtest::WriteFile(outside / "photo.jpg", "jpeg");
    page.Browse(outside / "photo.jpg");
    EXPECT_FALSE(page.preview().picture);
    ASSERT_EQ(page.Add(), 3);
    EXPECT_EQ(page.libraryRowHeight(3), 6);
}

TEST_F(PointerPage, DeleteKeepsTheFileAndSelectsTheNeighbour)
{
    PointerPageModel page(&doc, library);
    page.SelectLibrary(1);
    page.Delete();
    EXPECT_EQ(library.entries.size(), 1u);
    EXPECT_EQ(page.librarySelection(), 0);
    EXPECT_TRUE(fs::exists(libraryFolder / "small.tga"));
    // Works on row 0, which the first Delete left selected. With no entry left the selection
    // becomes -1.
    page.Delete();
    EXPECT_EQ(page.librarySelection(), -1);
    EXPECT_FALSE(page.canDelete());
    EXPECT_FALSE(page.canReplace());
}

TEST_F(PointerPage, AProjectWithoutShapesOffersNothingToReplace)
{
    doc.track.cursor_count = 0;
    PointerPageModel page(&doc, library);
    // A library row is selected, so the refusals below come from the missing shapes alone.
    page.SelectLibrary(0);
    EXPECT_EQ(page.cursorSelection(), -1);
    EXPECT_FALSE(page.canReplace());
    EXPECT_FALSE(page.canResume());
    // With no shape selected both calls must simply return; nothing is checked after them.
    page.Replace();
    page.Cancel();
}

} // namespace
