/*
 * Checks how objects that need a dialog get into the project. InsertWithDialog runs the dialog
 * first and then either leaves the object pending for a drag, adds it at once (a sound) or drops
 * it; InsertImageFile does the same for a picture file but places it at a given point. FakeDialogs
 * stands in for the user, and the tests read the outcome from the editor's tool, its pending
 * object and the object list.
 */
#include "views/tools/dialog_insert.h"

#include "editor_fixture.h"
#include "objects/object_dialogs.h"
#include "objects/s_button.h"
#include "objects/s_dim.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "support/temp_dir.h"

#include <QImage>

#include <array>
#include <fstream>
#include <iterator>

namespace {

using kv::DialogInsert;

// Answers every dialog with OK or Cancel, filling in content when asked to.
struct FakeDialogs : kv::ObjectDialogs {
    // Independent of content: a cancelled dialog may still have filled in its values, so the tests
    // can tell a refusal by Cancel from one for lack of content.
    bool ok = true;
    bool content = true;
    kv::SImageItem* picture = nullptr;
    // Counts across calls until a test sets it back, which lets a test prove that no dialog was
    // opened at all.
    int opened = 0;
    std::string shownFile; // the file the picture dialog opened with

    bool RunImageDialog(kv::ImageDialogValues& v) override
    {
        ++opened;
        // Taken before the name is overwritten below, so it holds what the caller passed in.
        shownFile = v.fileName;
        // Without content the values stay as they came: empty for a new picture, the dropped file
        // for InsertImageFile.
        if (content) {
            v.fileName = "shot.png";
            v.item = picture;
        }
        return ok;
    }
    bool RunSoundDialog(kv::SoundDialogValues& v) override
    {
        ++opened;
        v.hasFile = 1;
        // hasFile is set even when the name is empty, so the case without a file rests on the
        // empty name alone.
        v.fileNames[1] = content ? "voice.wav" : "";
        return ok;
    }
    bool RunNoteDialog(kv::NoteDialogValues& v) override
    {
        ++opened;
        v.text = content ? "hello" : "";
        return ok;
    }
    bool RunButtonWizard(kv::SButton& b) override
    {
        ++opened;
        b.caption = "Go";
        return ok;
    }
};

struct DialogInsertTest : kvtest::EditorTest {
    void SetUp() override
    {
        // The base class comes first because shapes() reads the document it creates.
        EditorTest::SetUp();
        // The size matters later: a picture placed at (10, 15) must end at (10 + 30, 15 + 20) =
        // (40, 35).
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const std::string path = (dir.path() / "shot.png").string();
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        dialogs.picture = shapes().GetImageItem(path, true);
        ASSERT_TRUE(dialogs.picture && dialogs.picture->HasPicture());
    }

    kvtest::TempDir dir;
    FakeDialogs dialogs;
};

TEST_F(DialogInsertTest, ConfirmedObjectsWaitForTheirDragAndTheRestAreDropped)
{
    struct Case {
        const char* what;
        DialogInsert insert;
        bool ok, content;
        bool stays;
        int tool; // after the dialog
    };
    const Case cases[] = {
        { "note with text", DialogInsert::Note, true, true, true, kv::kToolNote },
        { "note without text", DialogInsert::Note, true, false, false, kv::kToolIdle },
        { "note cancelled", DialogInsert::Note, false, true, false, kv::kToolIdle },
        { "finished button", DialogInsert::Button, true, true, true, kv::kToolButton },
        { "button wizard cancelled", DialogInsert::Button, false, true, false, kv::kToolIdle },
        { "picture", DialogInsert::Image, true, true, true, kv::kToolImage },
        { "picture without one chosen", DialogInsert::Image, true, false, false, kv::kToolIdle },
        { "sound without a file", DialogInsert::Sound, true, false, false, kv::kToolIdle },
    };
    core.scene = kv::kSceneLoading; // what is inserted now belongs to the loading screen
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dialogs.ok = k.ok;
        dialogs.content = k.content;
        dialogs.opened = 0;
        EXPECT_EQ(kv::InsertWithDialog(editor, k.insert, dialogs), k.stays);
        EXPECT_EQ(dialogs.opened, 1);
        EXPECT_EQ(editor.tool(), k.tool);
        // Holds for the confirmed cases too: until its drag the object is only pending and not yet
        // in the list.
        EXPECT_TRUE(order().empty());
        if (!k.stays) {
            EXPECT_EQ(editor.pendingObject(), nullptr);
            continue;
        }
        ASSERT_NE(editor.pendingObject(), nullptr);
        const int32_t t = int32_t(editor.playTime());
        const kv::Shap& p = *editor.pendingObject();
        // The object starts at the play time, lasts 1000 ms and takes the scene set above, which
        // is stored as 1.
        EXPECT_EQ((std::array { p.startTime, p.endTime, p.scene }), (std::array { t, t + 1000, 1 }));
        editor.SelectTool();
    }
}

TEST_F(DialogInsertTest, ASoundJoinsTheProjectAtOnceAndAPictureKeepsItsSize)
{
    ASSERT_TRUE(kv::InsertWithDialog(editor, DialogInsert::Sound, dialogs));
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    EXPECT_EQ(editor.pendingObject(), nullptr);
    ASSERT_EQ(order().size(), 1u);
    auto* sound = dynamic_cast<kv::SSoundA*>(order().front());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->fileName, "voice.wav");
    EXPECT_TRUE(host.modified);

    core.SetZoom(200);
    // client() works from the editor's origin and the zoom, so the origin has to be taken again
    // after the zoom changes.
    editor.SetOrigin(core.transform({}).Origin());
    ASSERT_TRUE(kv::InsertWithDialog(editor, DialogInsert::Image, dialogs));
    // The drag covers far more than 30 × 20 object pixels, yet only its press point counts; the
    // size comes from the picture, whatever the zoom.
    drag(client(10, 15), { client(100, 100) }, client(200, 150));
    ASSERT_EQ(order().size(), 2u);
    // A new object goes on top, so the picture is at the front and the sound behind it.
    const kv::Shap* picture = order().front();
    EXPECT_EQ(picture->type, kv::SHAP_IMAGE);
    EXPECT_EQ(
        (std::array { picture->x1, picture->y1, picture->x2, picture->y2 }), (std::array { 10, 15, 40, 35 }));
    EXPECT_EQ(editor.focus(), picture);
}

TEST_F(DialogInsertTest, ADroppedPictureJoinsAtTheDropPointOnceItsDialogIsConfirmed)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string dropped = (dir.path() / "dropped.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(dropped)));
    std::ofstream(dir.path() / "project.kvr") << "not a picture";
    std::ofstream(dir.path() / "broken.png") << "not a picture either";

    dialogs.content = false; // the dialog keeps the file it was given
    // Three ways to fail: a file of another kind, a picture name with unreadable content, and a
    // file that does not exist.
    for (const char* name : { "project.kvr", "broken.png", "missing.png" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kv::InsertImageFile(editor, (dir.path() / name).string(), client(5, 5), dialogs));
    }
    EXPECT_EQ(dialogs.opened, 0) << "a file that is no picture opens no dialog";

    dialogs.ok = false;
    EXPECT_FALSE(kv::InsertImageFile(editor, dropped, client(5, 5), dialogs));
    // The first dialog opened in this test, as the three files above opened none.
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(order().empty());
    EXPECT_EQ(editor.tool(), kv::kToolIdle);

    dialogs.ok = true;
    ASSERT_TRUE(kv::InsertImageFile(editor, dropped, client(20, 30), dialogs));
    EXPECT_EQ(dialogs.shownFile, dropped);
    ASSERT_EQ(order().size(), 1u);
    auto* picture = dynamic_cast<kv::SImage*>(order().front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->fileName, dropped);
    // The fake dialog supplied no item here, so this one was loaded from the dropped file; the 12
    // × 8 box below confirms it: 20 + 12 = 32 and 30 + 8 = 38.
    ASSERT_NE(picture->item, nullptr);
    EXPECT_EQ(
        (std::array { picture->x1, picture->y1, picture->x2, picture->y2 }), (std::array { 20, 30, 32, 38 }));
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    EXPECT_EQ(editor.pendingObject(), nullptr);
    EXPECT_TRUE(host.modified);
}

// A note placed with a click (or a drag that leaves a side too short for a
// line of text) gets the default box from the press, its tip below it; a
// real drag keeps the box it drew.
TEST_F(DialogInsertTest, ANotePlacedWithAClickGetsABoxItsTextShowsIn)
{
    struct Case {
        const char* what;
        kv::Point press, release;
        std::array<int32_t, 6> box; // x1, y1, x2, y2, tip x, tip y
    };
    // Each side is judged by itself: a short width becomes 200 and a short height 100. Dragging
    // down only is 2 wide and 80 high, so it gets x2 = 50 + 200 = 250 but keeps y2 = 140. The tip
    // sits at the left edge, 50 below the bottom: 140 + 50 = 190.
    const Case cases[] = {
        { "click", { 50, 60 }, { 50, 60 }, { 50, 60, 250, 160, 50, 210 } },
        { "a few pixels", { 50, 60 }, { 53, 62 }, { 50, 60, 250, 160, 50, 210 } },
        { "a drag down only", { 50, 60 }, { 52, 140 }, { 50, 60, 250, 140, 50, 190 } },
        { "a drag", { 50, 60 }, { 150, 90 }, { 50, 60, 150, 90, 50, 140 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kv::InsertWithDialog(editor, DialogInsert::Note, dialogs));
        drag(client(c.press.x, c.press.y), {}, client(c.release.x, c.release.y));
        // The notes of earlier cases stay in the list, and the newest is at the front.
        auto* note = dynamic_cast<kv::SDim*>(order().front());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text, "hello");
        EXPECT_EQ((std::array { note->x1, note->y1, note->x2, note->y2, note->tipX, note->tipY }), c.box);
    }
    EXPECT_EQ(order().size(), std::size(cases));
}

TEST_F(DialogInsertTest, AKindNothingRegisteredInsertsNothing)
{
    // A copy, because the registration below replaces the entry. The registry outlives this test,
    // so the hooks must be put back for the tests that follow.
    const kv::ShapKindHooks saved = *kv::FindShapKind(kv::SHAP_BUTTON);
    kv::RegisterShapKind(kv::SHAP_BUTTON, {});
    // Starts from a tool other than idle, so the last check shows that the failed insert resets
    // it.
    editor.SetTool(kv::kToolButton);
    // An EXPECT and not an ASSERT: a failure must not return before the hooks are restored.
    EXPECT_FALSE(kv::InsertWithDialog(editor, DialogInsert::Button, dialogs));
    kv::RegisterShapKind(kv::SHAP_BUTTON, saved);
    EXPECT_EQ(dialogs.opened, 0);
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
}

} // namespace
