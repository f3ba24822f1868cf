// Notes: the record, handles and hits, the dialog round trip, the exported
// shape and words, and the exported movie in the browser player against the
// editor's picture.
#include "objects/s_dim.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/text_device.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "platform/font_engine.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "text_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;

// Puts a note object through its record, handles, drawing, dialog and exported movie. Each test
// starts from the same note, a body from (100, 100) to (300, 200) with its tip below it at (150,
// 300), changes a few fields and checks what comes out. The drawing tests share one more piece of
// state, the current CArt2D renderer, which has to be set before Draw and put back before the
// local renderer goes away.
class Notes : public ::testing::Test {
protected:
    void SetUp() override
    {
        note.x1 = 100, note.y1 = 100, note.x2 = 300, note.y2 = 200;
        note.tipX = 150, note.tipY = 300;
    }
    // Declared before the note, so it is in place when the note's constructor takes its defaults
    // from the profile, and it is destroyed after the note.
    kvtest::ScopedProfile profile;
    SDim note { 0, 2000 };
};

TEST_F(Notes, RecordRoundTripsAndOlderVersionsHaveNoAlignment)
{
    note.noteKind = 1;
    // Curly quotes as three-byte UTF-8 sequences and a CR LF pair, so that the text comparison
    // also covers multi-byte characters and line ends.
    note.text = "Click \xE2\x80\x9CSave\xE2\x80\x9D\r\nthen wait";
    note.font = LogFont::pointFont(100, "Arial");
    note.align = 1;
    const Bytes bytes = storeRecord(note);
    SDim read(0, 0);
    Archive in = Archive::forReading(bytes);
    read.Serialize(in, 20);
    // Objects follow one another without a gap, so a reader that leaves or takes one byte too many
    // would misplace the object after it.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(read.tipX, 150);
    EXPECT_EQ(read.tipY, 300);
    EXPECT_EQ(read.noteKind, 1);
    EXPECT_EQ(read.text, note.text);
    EXPECT_EQ(read.font, note.font);
    // Storing the copy again compares every stored byte, which covers fields not checked by name
    // above, such as the alignment.
    EXPECT_EQ(storeRecord(read), bytes);
    EXPECT_EQ(storeRecord(*note.Clone()), bytes);

    // A version-7 record has no alignment byte: the next byte is the next object's.
    Bytes old(bytes.begin(), bytes.end() - 1);
    // The alignment is the last byte of the record. It is dropped and 0x42 put in its place, and
    // the one byte remaining afterwards shows that the version-7 read stopped in front of it.
    old.push_back(0x42);
    SDim older(0, 0);
    Archive oldIn = Archive::forReading(old);
    older.Serialize(oldIn, 7);
    EXPECT_EQ(oldIn.remaining(), 1u);
    EXPECT_EQ(older.align, 0); // the profile's default

    // A short tip field is the archive's end-of-file error.
    const Bytes cut(bytes.begin(), bytes.begin() + 57 + 4 + 6);
    SDim broken(0, 0);
    Archive cutIn = Archive::forReading(cut);
    EXPECT_THROW(broken.Serialize(cutIn, 20), ArchiveException);
}

// A damaged file's far-off corners and tip are held where they are read,
// so that drawing at the largest zoom stays within the view's integers.
TEST_F(Notes, FarOffCoordinatesAreHeldWhereTheyAreRead)
{
    // Only y1 lies within the limit and has to come back unchanged as -5; the other five values
    // are beyond it and come back as plus or minus kMaxCoordinate.
    note.x1 = INT32_MIN, note.y1 = -5, note.x2 = INT32_MAX, note.y2 = 2000000000;
    note.tipX = -2000000000, note.tipY = INT32_MAX;
    const Bytes bytes = storeRecord(note);
    SDim read(0, 0);
    Archive in = Archive::forReading(bytes);
    read.Serialize(in, 20);
    const int32_t m = Shap::kMaxCoordinate;
    EXPECT_EQ((std::array { read.x1, read.y1, read.x2, read.y2, read.tipX, read.tipY }),
        (std::array { -m, -5, m, m, -m, m }));
    auto target = Dib::create(32, 32, 24);
    CArt2D art;
    art.Attach(nullptr, target->bits(), target->width(), target->height(), target->stride());
    // The current renderer is shared by all drawing, so the earlier one is kept and set again once
    // this local one is done with.
    CArt2D* previous = CArt2D::Current();
    CArt2D::SetCurrent(&art);
    Canvas canvas(*target);
    for (int kind : { 0, 1 }) {
        read.noteKind = kind;
        // Nothing is compared after this call. The drawing of both shaped kinds at zoom 999 only
        // has to run to its end with the held coordinates.
        read.Draw(canvas, 0, 0, 999, DRAW_FULL, 100);
    }
    CArt2D::SetCurrent(previous);
}

// At zoom 50 and origin (10, 10) the tip (150, 300) lands on (10 + 75, 10 + 150) = (85, 160). The
// handle reaches 3 pixels to each side, so (82, 157) is its first corner and (88, 163) is already
// outside.
TEST_F(Notes, TipHandleBoundsAndMove)
{
    // Zoom 50, origin (10, 10): the tip's handle square lies at (82, 157).
    EXPECT_TRUE(note.HitHandle(82, 157, 10, 10, 50));
    EXPECT_EQ(note.dragCode, 9);
    EXPECT_FALSE(note.HitHandle(88, 163, 10, 10, 50));
    // A miss also writes dragCode: 8 means no handle, so the drag that follows leaves the tip
    // where it was.
    EXPECT_EQ(note.dragCode, 8);
    EXPECT_TRUE(note.DragHandle(5, 5)); // code 8 still answers TRUE
    EXPECT_EQ(note.tipX, 150);

    EXPECT_TRUE(note.HitHandle(85, 160, 10, 10, 50));
    // The drag takes the new position in object coordinates, not a distance, so the tip lands
    // exactly on (400, 50).
    EXPECT_TRUE(note.DragHandle(400, 50));
    EXPECT_EQ(note.tipX, 400);
    EXPECT_EQ(note.tipY, 50);
    EXPECT_EQ(note.x1, 100); // only the tip moved

    // Bounds take in the tip, 20 inside them.
    EXPECT_EQ(note.GetBounds(0, 0, 100), (Rect { 90, 30, 420, 210 }));
    // Moving the whole note carries the tip along by the same distance: (400, 50) becomes (410,
    // 40).
    note.Move(10, -10);
    EXPECT_EQ(note.tipX, 410);
    EXPECT_EQ(note.tipY, 40);
    EXPECT_EQ(note.x1, 110);
}

// HitTest works on the shapes that Draw leaves behind in the note, so each hit check here depends
// on the drawing before it.
TEST_F(Notes, RendersFromCachedShapesAndHitsItsPointer)
{
    const Size size { 400, 400 };
    auto dib = Dib::create(size.cx, size.cy, 24);
    CArt2D renderer;
    renderer.Attach(nullptr, dib->bits(), size.cx, size.cy, dib->stride());
    CArt2D::SetCurrent(&renderer);
    Canvas canvas(*dib);
    // Never rendered: never hit.
    EXPECT_FALSE(note.HitTest(150, 150, 0, 0, 100));
    note.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_TRUE(note.HitTest(150, 150, 0, 0, 100));
    EXPECT_TRUE(note.HitTest(150, 280, 0, 0, 100)); // on the pointer
    EXPECT_FALSE(note.HitTest(250, 280, 0, 0, 100));
    // The address of the cached shape is kept to show that a second drawing with nothing changed
    // uses the same shape again.
    const ArtSVP* cached = note.fillShape.get();
    note.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_EQ(note.fillShape.get(), cached);
    // A changed tip must make the next Draw build new shapes. The point (250, 280), missed before,
    // now lies on the pointer.
    note.tipX = 250;
    note.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_TRUE(note.HitTest(250, 280, 0, 0, 100));
    // Kinds without shapes show their text only and are never hit.
    note.noteKind = 2;
    note.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_FALSE(note.HitTest(150, 150, 0, 0, 100));
    // Cleared before the renderer is detached and destroyed, because the current renderer is a
    // plain pointer and would otherwise outlive its object.
    CArt2D::SetCurrent(nullptr);
    renderer.Detach();
}

// Stands in for the dialog: it records what Edit offers and hands back the prepared answer, but
// only when set to confirm.
class FakeNoteDialog : public ObjectDialogs {
public:
    bool RunNoteDialog(NoteDialogValues& values) override
    {
        // Copied before the answer overwrites the values, so seen holds what Edit passed in.
        seen = values;
        if (confirm)
            values = answer;
        return confirm;
    }
    bool confirm = false;
    NoteDialogValues seen, answer;
};

TEST_F(Notes, EditWritesOnlyWhenConfirmed)
{
    // The low byte is the alpha. The dialog works with the upper three bytes only, so 0x10203040
    // is offered as 0x102030.
    note.textColor = 0x10203040;
    note.fillColor = 0xCCFFFF80; // half transparent: the dialog leaves it alone
    FakeNoteDialog dialog;
    EXPECT_FALSE(note.Edit(dialog));
    EXPECT_EQ(dialog.seen.textColour, 0x102030u);
    // The fallback -1 comes back, which shows that a cancelled dialog has stored no defaults.
    EXPECT_EQ(GetObjectProfileInt("dim", "_type", -1), -1);

    dialog.confirm = true;
    dialog.answer.text = "hello";
    dialog.answer.noteKind = 1;
    dialog.answer.align = 2;
    dialog.answer.textColour = 0x00FF00;
    dialog.answer.font = LogFont::pointFont(90, "Arial");
    EXPECT_TRUE(note.Edit(dialog));
    EXPECT_EQ(note.noteKind, 1);
    // The dialog's colour has no alpha, so a confirmed 0x00FF00 is stored as opaque, with 0xFF in
    // the low byte.
    EXPECT_EQ(note.textColor, 0x00FF00FFu);
    // The profile holds signed integers. The cast brings back the unsigned colour, whose top bit
    // is set.
    EXPECT_EQ(uint32_t(GetObjectProfileInt("dim", "_fcolor", 0)), 0xCCFFFF80u);
    // A note constructed after the confirmed edit starts with the values that the edit stored in
    // the profile.
    const SDim next(0, 0);
    EXPECT_EQ(next.noteKind, 1);
    EXPECT_EQ(next.align, 2);
    EXPECT_EQ(next.font, note.font);
    EXPECT_EQ(next.fillColor, 0xCCFFFF80u);
}

TEST_F(Notes, ExportsTheShapeAndOneTextPerWord)
{
    // The depths are one for the shape and one for each word, so "a b c" takes 4. Line widths
    // become twips, 20 to a pixel, and stop at 4 pixels: 2 gives 40, while 4 and 7 both give 80.
    struct Case {
        int kind, lineWidth;
        const char* text;
        int depths, lineTwips;
    };
    const Case cases[] = {
        { 0, 7, "", 1, 80 },
        { 0, 2, "two words", 3, 40 },
        { 1, 4, "a b c", 4, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Character ids are counted across stages, so each case starts the count again for its own
        // movie.
        ResetCharacterIds();
        note.noteKind = c.kind;
        note.lineWidth = c.lineWidth;
        note.text = c.text;
        HFStage stage;
        EXPECT_EQ(note.AddToMovie(50, 50, stage, nullptr, 3, 0), c.depths);
        kvtest::TempDir dir;
        ASSERT_TRUE(stage.WriteMovie(dir / "note.swf"));
        const kvtest::SwfFile file = kvtest::readSwfFile((dir / "note.swf").string());
        const kvtest::SwfShape* shape = nullptr;
        int texts = 0, curves = 0;
        for (const kvtest::SwfTag& tag : file.tags) {
            // Keeps the first shape in the file, the bubble, and passes over later ones.
            shape = shape ? shape : tag.as<kvtest::SwfShape>();
            texts += tag.as<kvtest::SwfText>() != nullptr;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(texts, c.depths - 1);
        ASSERT_EQ(shape->lineStyles.size(), 1u);
        EXPECT_EQ(shape->lineStyles[0].width, c.lineTwips);
        for (const kvtest::SwfShapeRecord& r : shape->records)
            curves += r.kind == kvtest::SwfShapeRecord::Curved;
        // The rounded body is exported with four curved records, the straight one with none.
        EXPECT_EQ(curves, c.kind == 1 ? 4 : 0);
        // The shape starts at the body's top-left corner (straight) relative
        // to the origin.
        if (c.kind == 0) {
            EXPECT_EQ(shape->records.at(0).moveX, (100 - 50) * 20);
            EXPECT_EQ(shape->records.at(0).moveY, (100 - 50) * 20);
        }
    }
}

// A straight and a rounded note with wrapped text, exported and played in
// the browser: the text lines lie where the editor draws them and the
// pictures agree over the bubble.
TEST_F(Notes, MovieShowsTheNoteAsTheEditorDrawsIt)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    ResetCharacterIds();
    const Size stageSize { 480, 300 };
    std::vector<std::unique_ptr<SDim>> notes;
    for (int kind = 0; kind < 2; ++kind) {
        auto n = std::make_unique<SDim>(0, 5000);
        n->noteKind = kind;
        // The notes stand side by side, from 20 to 220 and from 260 to 460, with their tips at x
        // 60 and 400, so neither picture reaches into the other's bubble area.
        n->x1 = 20 + 240 * kind, n->y1 = 20, n->x2 = n->x1 + 200, n->y2 = 170;
        n->tipX = n->x1 + 40 + 100 * kind, n->tipY = 270;
        // From the high byte down the colour is blue, green, red and alpha, so this is red 255,
        // green 255, blue 204, the same paper colour the ink search uses below.
        n->fillColor = 0xCCFFFFFF; // pale yellow
        n->lineColor = 0x800000FF; // dark blue
        n->lineWidth = 2;
        n->textColor = 0x000000FF;
        n->align = uint8_t(kind == 0 ? 0 : 1);
        n->font = LogFont::pointFont(120, "Arial");
        n->text = "Press the button to start the recording, then wait.";
        notes.push_back(std::move(n));
    }
    HFStage stage;
    stage.width = stageSize.cx * 20;
    stage.height = stageSize.cy * 20;
    stage.rate = 10;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    int depth = 1;
    // AddToMovie returns the number of depths it used, so the running sum gives the second note
    // depths of its own.
    for (auto& n : notes)
        depth += n->AddToMovie(0, 0, stage, nullptr, depth, 0);
    kvtest::TempDir dir;
    const auto path = dir / "notes.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(path);
    ASSERT_TRUE(parsed.ok) << parsed.error;

    const kvtest::SwfPlayResult run = kvtest::playSwf(path, stageSize, { 1000 });
    ASSERT_TRUE(run.ok) << run.error;
    const QImage& movie = run.images.at(0);
    for (auto& n : notes) {
        SCOPED_TRACE(n->noteKind);
        const QImage editor = kvtest::EditorPicture(*n, stageSize);
        const Rect bubble { n->x1 - 2, n->y1 - 2, n->x2 + 2, n->tipY + 2 };
        // A noise limit instead of equal pixels leaves room for small differences between two
        // renderers along edges and letters.
        EXPECT_GE(kvtest::Psnr(editor, movie, bubble), 28.0);
        const Rect textArea { n->x1 + 10, n->y1 + 10, n->x2 - 10, n->y2 - 10 };
        const QRgb paper = qRgb(255, 255, 204);
        const std::vector<Rect> expected
            = kvtest::InkLines(editor, textArea, OpenObjectFont(*n->font)->textMetrics().tmHeight, paper);
        // At least two lines are needed to show that the text wrapped. The loop below also takes
        // one rectangle from the movie for each expected line.
        ASSERT_GE(expected.size(), 2u);
        const std::vector<Rect> shown = kvtest::InkAtLines(movie, expected, textArea, paper);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(shown[i].left, expected[i].left, 1);
            EXPECT_NEAR(shown[i].right, expected[i].right, 1);
            EXPECT_NEAR(shown[i].top, expected[i].top, 1);
            EXPECT_NEAR(shown[i].bottom, expected[i].bottom, 1);
        }
    }
}

} // namespace
} // namespace kv
