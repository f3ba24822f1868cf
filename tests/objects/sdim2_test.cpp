// Colourful notes: the record, the arrow-tip drag, resizing within the skin,
// the dialog's arrow switch, the exported bitmap, and the movie in the
// browser player against the editor's picture for every shipped skin.
#include "objects/sdim2.h"

#include "core/rtf/rtf_reader.h"
#include "objects/object_dialogs.h"
#include "objects/skins/dim_manager.h"
#include "platform/archive.h"
#include "support/fake_app_services.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "text_pictures.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Two paragraphs: a centred 14 point line that begins in bold, and a 10 point line in colour 1 of
// the table, which is red 200, green 0, blue 0. The picture test counts pixels near that red, so
// its thresholds depend on this colour.
const std::string kNoteRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil DejaVu Sans;}}{\\colortbl ;\\red200\\green0\\blue0;}"
      "\\pard\\qc\\f0\\fs28\\b Look\\b0  here\\par\\pard\\cf1\\fs20 the second line\\par}";

class ColourfulNotes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kvtest::widgetTestApp();
        static kvtest::FakeAppServices services;
        // Both objects are static so that the services stay installed after this function returns,
        // for as long as the tests run. The services are built first and therefore destroyed last,
        // after the object that installed them.
        static kvtest::ScopedAppServices installed(services);
        LoadNoteSkins();
        ASSERT_TRUE(noteSkins().Find("bubble.dim")) << "the shipped skins are built into bin/data/dims";
    }

    void SetUp() override
    {
        note.x1 = 100, note.y1 = 100, note.x2 = 300, note.y2 = 200;
        useSkin("bubble.dim");
    }

    // Sets the name, which goes into the record, together with the skin found for it, so that the
    // two agree as they do after loading. A failed ASSERT here leaves just this helper; the
    // calling test goes on.
    void useSkin(const std::string& name)
    {
        note.skinName = name;
        note.skin = noteSkins().Find(name);
        ASSERT_TRUE(note.skin);
    }

    SDim2 note { 0, 1000 };
};

TEST_F(ColourfulNotes, RecordKeepsTextSkinArrowAndReserved)
{
    // The zero byte and the byte above 0x7F show that the text is stored by its length as raw
    // bytes, neither ended at a zero nor converted.
    note.rtfData = { '{', 0, 0xE9, '}' };
    note.reserved = 77;
    note.arrowSide = 3, note.arrowPos = 12, note.arrowMode = 0;
    Archive ar = Archive::forWriting();
    note.Serialize(ar, 20);
    const std::vector<uint8_t> bytes = ar.takeBytes();
    // In order: reserved (77), the text length 4 and its bytes, the name length 10 and
    // "bubble.dim", then arrow side, position and mode. Integers take four bytes, lowest first.
    // The common fields in front of this tail are not compared.
    const std::vector<uint8_t> tail { 77, 0, 0, 0, 4, 0, 0, 0, '{', 0, 0xE9, '}', 10, 0, 0, 0, 'b', 'u', 'b',
        'b', 'l', 'e', '.', 'd', 'i', 'm', 3, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), tail);

    Archive in = Archive::forReading(bytes);
    SDim2 back(0, 0);
    back.Serialize(in, 20);
    EXPECT_EQ(back.rtfData, note.rtfData);
    EXPECT_EQ(back.reserved, 77);
    EXPECT_EQ(back.skinName, "bubble.dim");
    EXPECT_EQ(back.skin, note.skin);
    EXPECT_EQ(back.arrowSide, 3);
    EXPECT_EQ(back.arrowPos, 12);
    EXPECT_EQ(back.arrowMode, 0);
    EXPECT_FALSE(back.IsUnchanged());

    // A text length past the end of the record is refused, not believed.
    std::vector<uint8_t> damaged(bytes.begin(), bytes.end() - std::ptrdiff_t(tail.size()));
    // After a zero for reserved comes the length 0x7FFFFFFF, about two thousand million, with two
    // bytes behind it.
    damaged.insert(damaged.end(), { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2 });
    Archive bad = Archive::forReading(damaged);
    SDim2 refused(0, 0);
    EXPECT_THROW(refused.Serialize(bad, 20), ArchiveException);
}

TEST_F(ColourfulNotes, ArrowTipDragMovesAndLeansTheArrow)
{
    // x and y are the mouse position, side and mode the expected arrow. The mode is mirrored
    // between opposite sides: moving left gives 0 at the bottom but 1 at the top, and moving down
    // gives 0 on the right but 1 on the left.
    struct Step {
        const char* what;
        int x, y;
        int side, mode;
    };
    // Box (100, 100)-(300, 200); the drag starts below the box.
    const Step steps[] = {
        { "left along the bottom", 180, 230, ARROW_BOTTOM, 0 },
        { "right along the bottom", 200, 230, ARROW_BOTTOM, 1 },
        { "straight down keeps the lean", 200, 260, ARROW_BOTTOM, 1 },
        { "into a corner keeps the side", 320, 230, ARROW_BOTTOM, 1 },
        { "up the right side", 320, 150, ARROW_RIGHT, 1 },
        { "down the right side", 320, 170, ARROW_RIGHT, 0 },
        { "over the top, moving left", 250, 80, ARROW_TOP, 1 },
        { "to the left side, moving down", 80, 120, ARROW_LEFT, 1 },
        { "on the box's left edge counts as left", 100, 110, ARROW_LEFT, 0 },
    };
    note.arrowMode = 1;
    note.dragCode = 9;
    // The lean follows from the move since the last mouse position, so the steps build on one
    // another and their order matters. The first goes from x 200 to 180, which is left, and turns
    // mode 1 into 0.
    note.lastMouseX = 200, note.lastMouseY = 230;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int modeBefore = note.arrowMode;
        EXPECT_TRUE(note.DragHandle(s.x, s.y));
        EXPECT_EQ(note.arrowSide, s.side);
        EXPECT_EQ(note.arrowMode, s.mode);
        // While the lean stays, the tip is where the mouse is along the side,
        // as far as the side allows (a flip moves it by the arrow's width).
        if (s.mode != modeBefore)
            continue;
        // The tip is given within the picture, and the offset leads from the box's corner to the
        // picture's corner; the box starts at 100 both ways.
        const Point tip { 100 + note.geometry.offset.x + note.geometry.tip.x,
            100 + note.geometry.offset.y + note.geometry.tip.y };
        // The tip keeps 16 from the box's corners, and 24 more at the end towards which the
        // arrow's body extends. At the bottom with mode 1 the range is 140 to 284, so the mouse at
        // x 320 puts the tip at 284. On the left with mode 1 it is 140 to 184, so the mouse at y
        // 120 gives 140.
        if (s.side == ARROW_BOTTOM || s.side == ARROW_TOP)
            EXPECT_EQ(tip.x,
                std::clamp(s.x, 100 + 16 + (s.mode == (s.side == ARROW_TOP ? 1 : 0) ? 0 : 24),
                    300 - 16 - (s.mode == (s.side == ARROW_TOP ? 1 : 0) ? 24 : 0)));
        else
            EXPECT_EQ(tip.y,
                std::clamp(s.y, 100 + 16 + (s.mode == (s.side == ARROW_LEFT ? 0 : 1) ? 0 : 24),
                    200 - 16 - (s.mode == (s.side == ARROW_LEFT ? 0 : 1) ? 24 : 0)));
    }

    // A skin without arrows on the top and bottom never moves the arrow there.
    useSkin("mint.dim");
    note.arrowSide = ARROW_LEFT;
    note.DragHandle(200, 260);
    EXPECT_EQ(note.arrowSide, ARROW_LEFT);
}

TEST_F(ColourfulNotes, ResizingStopsAtTheSkinsSmallestBox)
{
    // The size is in right and bottom. If it were zero, the checks below would not show that a
    // limit is kept.
    const Rect min = note.skin->GetMinSize();
    ASSERT_GT(min.right, 0);
    // Code 3 moves the corner (x2, y2). The mouse would leave a box of 10 by 5, so the corner
    // stops at the smallest size while (x1, y1) stays put.
    note.dragCode = 3;
    note.DragHandle(110, 105);
    EXPECT_EQ(note.x1, 100);
    EXPECT_EQ(note.y1, 100);
    EXPECT_EQ(note.x2, 100 + min.right);
    EXPECT_EQ(note.y2, 100 + min.bottom);
    // Code 0 moves (x1, y1), here past the opposite corner. It has to stop short of it instead of
    // turning the box inside out.
    note.dragCode = 0;
    note.DragHandle(400, 400);
    EXPECT_EQ(note.x1, note.x2 - min.right);
    EXPECT_EQ(note.y1, note.y2 - min.bottom);
    note.dragCode = 6;
    note.DragHandle(1000, 0);
    EXPECT_EQ(note.x2 - note.x1, min.right);
}

// Records what the note offered, then on confirm sets the arrow switch, the text and, unless skin
// is empty, the skin name. Other values go back as they came.
class ScriptedDialog : public ObjectDialogs {
public:
    bool RunColourfulNoteDialog(ColourfulNoteDialogValues& v) override
    {
        seen = v;
        if (!confirm)
            return false;
        v.showArrow = showArrow;
        if (!skin.empty())
            v.skinName = skin;
        v.rtf = { 'x' };
        return true;
    }
    bool confirm = true;
    bool showArrow = true;
    std::string skin;
    ColourfulNoteDialogValues seen;
};

TEST_F(ColourfulNotes, DialogSwitchesTheArrowOffAndBackOn)
{
    ScriptedDialog dialog;
    note.arrowSide = ARROW_TOP, note.arrowMode = 0;
    dialog.showArrow = false;
    ASSERT_TRUE(note.Edit(dialog));
    EXPECT_EQ(note.arrowMode, kNoArrowMode);
    EXPECT_EQ(note.rtfData, std::vector<uint8_t> { 'x' });
    // Confirming again with the arrow still off keeps what it was.
    ASSERT_TRUE(note.Edit(dialog));
    // The second confirmation met a note whose mode was already kNoArrowMode. Had that been
    // remembered as the mode to return to, switching the arrow on below could not bring back mode
    // 0.
    EXPECT_FALSE(dialog.seen.showArrow);
    dialog.showArrow = true;
    ASSERT_TRUE(note.Edit(dialog));
    EXPECT_EQ(note.arrowMode, 0);
    EXPECT_EQ(note.arrowSide, ARROW_TOP);

    // A skin without arrows on the top moves the arrow to its first side.
    dialog.skin = "mint.dim";
    ASSERT_TRUE(note.Edit(dialog));
    EXPECT_EQ(note.skin, noteSkins().Find("mint.dim"));
    EXPECT_EQ(note.arrowSide, ARROW_LEFT);

    dialog.confirm = false;
    // Differs from the 'x' the dialog writes on confirm, so a cancelled edit that still changed
    // the text would show.
    note.rtfData = { 'k' };
    EXPECT_FALSE(note.Edit(dialog));
    EXPECT_EQ(note.rtfData, std::vector<uint8_t> { 'k' });
}

TEST_F(ColourfulNotes, PictureHoldsTextAndExportsAsOneLosslessBitmap)
{
    note.rtfData.assign(kNoteRtf.begin(), kNoteRtf.end());
    note.arrowSide = ARROW_BOTTOM, note.arrowMode = 1, note.arrowPos = 30;
    note.RenderNote();
    ASSERT_TRUE(note.noteImage);
    EXPECT_EQ(note.noteImage->width(), 200);
    // The arrow adds 20 below the 100 high box. With the arrow at the bottom the box begins at the
    // picture's top left corner.
    EXPECT_EQ(note.noteImage->height(), 100 + 20);
    // The text rectangle is opaque and has ink of the text colours in it.
    const Rect text = note.skin->GetTextRect({ 100, 100, 300, 200 }, ARROW_BOTTOM, 1);
    // Counts pixels close to the red of the second line. Glyph edges blended far into a light
    // background fall outside the limits, so a small minimum is enough.
    int red = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x) {
            const uint32_t p = note.noteImage->pixel(x, y);
            ASSERT_EQ(p >> 24, 0xFFu);
            red += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90;
        }
    EXPECT_GT(red, 10);

    // The skin's mint: no arrow at all on that side gives exactly the box.
    SDim2 plain(0, 1000);
    plain.x2 = 150, plain.y2 = 60;
    plain.skinName = "plain.dim";
    plain.skin = noteSkins().Find("plain.dim");
    plain.RenderNote();
    ASSERT_TRUE(plain.noteImage);
    EXPECT_EQ(plain.noteImage->width(), 150);
    EXPECT_EQ(plain.noteImage->height(), 60);

    ResetCharacterIds();
    HFStage stage;
    EXPECT_EQ(note.AddToMovie(50, 40, stage, nullptr, 2, 0), 1);
    kvtest::TempDir dir;
    ASSERT_TRUE(stage.WriteMovie(dir / "note.swf"));
    const kvtest::SwfFile file = kvtest::readSwfFile((dir / "note.swf").string());
    ASSERT_TRUE(file.ok());
    const auto frames = file.frames();
    int placedIn = -1, removedIn = -1;
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* tag : frames[f]) {
            if (tag->as<kvtest::SwfPlace>() && placedIn < 0)
                placedIn = int(f);
            if (tag->as<kvtest::SwfRemove>())
                removedIn = int(f);
        }
    EXPECT_EQ(placedIn, 0);
    // The note ends at 1000 ms, which is frame 10 here. It is still shown in that frame and
    // removed in the next.
    EXPECT_EQ(removedIn, 11);
    const auto bitmaps = file.all<kvtest::SwfBitmap>();
    ASSERT_EQ(bitmaps.size(), 1u);
    const kvtest::SwfBitmap& b = *bitmaps[0];
    ASSERT_EQ(b.format, 5);
    ASSERT_EQ(b.width, 200);
    ASSERT_EQ(b.height, 120);
    // This has to hold before the loop below, which indexes the pixels by width and height.
    ASSERT_EQ(b.pixels.size(), size_t(200) * 120 * 4);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            // The bitmap stores a pixel as alpha, red, green, blue; the bytes are joined into one
            // number with alpha on top to match the note's own picture.
            const uint8_t* p = &b.pixels[(size_t(y) * 200 + x) * 4];
            const uint32_t argb = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            ASSERT_EQ(argb, note.noteImage->pixel(x, y)) << x << "," << y;
        }
    const auto places = file.all<kvtest::SwfPlace>();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places[0]->depth, 2);
}

// Each shipped skin with text, and with the arrow on each side it offers,
// exported and played in the browser: the movie shows the note as the
// editor draws it.
TEST_F(ColourfulNotes, MovieShowsEachSkinAsTheEditorDrawsIt)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    const Size stageSize { 640, 480 };
    for (const char* name : { "cloud.dim", "bubble.dim", "mint.dim", "plain.dim" }) {
        const DimBg* skin = noteSkins().Find(name);
        ASSERT_TRUE(skin) << name;
        std::vector<std::unique_ptr<SDim2>> notes;
        for (int side = 0; side < 4; ++side) {
            // Side 0 is kept even without an arrow there, so that a skin with no arrows at all is
            // still shown once.
            if (!skin->HasArrow(side) && side > 0)
                continue;
            auto n = std::make_unique<SDim2>(0, 5000);
            // Lays the notes out two by two with gaps for the arrows: side 3 gets its corner at
            // (360, 270) and ends at (560, 380), inside the 640 by 480 stage.
            n->x1 = 60 + 300 * (side % 2), n->y1 = 50 + 220 * (side / 2), n->x2 = n->x1 + 200,
            n->y2 = n->y1 + 110;
            n->skinName = name;
            n->skin = noteSkins().Find(name);
            n->arrowSide = side;
            n->arrowMode = skin->HasArrow(side) ? side % 2 : kNoArrowMode;
            n->arrowPos = 40;
            n->rtfData.assign(kNoteRtf.begin(), kNoteRtf.end());
            notes.push_back(std::move(n));
        }
        ResetCharacterIds();
        HFStage stage;
        stage.width = stageSize.cx * 20;
        stage.height = stageSize.cy * 20;
        stage.rate = 10;
        stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
        int depth = 1;
        // AddToMovie returns how many depths it used, so the next note starts above them.
        for (auto& n : notes)
            depth += n->AddToMovie(0, 0, stage, nullptr, depth, 0);
        kvtest::TempDir dir;
        const auto path = dir / "skins.swf";
        ASSERT_TRUE(stage.WriteMovie(path));
        const kvtest::SwfPlayResult run = kvtest::playSwf(path, stageSize, { 1000 });
        ASSERT_TRUE(run.ok) << run.error;
        const QImage& movie = run.images.at(0);
        for (auto& n : notes) {
            SCOPED_TRACE(testing::Message() << name << " side " << n->arrowSide);
            const QImage editor = kvtest::EditorPicture(*n, stageSize);
            // Compares the whole picture, including an arrow that sticks out of the box.
            const Rect area = Rect::fromSize(n->x1 + n->geometry.offset.x, n->y1 + n->geometry.offset.y,
                n->geometry.picture.right, n->geometry.picture.bottom);
            EXPECT_GE(kvtest::Psnr(editor, movie, area), 28.0);
        }
    }
}

} // namespace
} // namespace kv
