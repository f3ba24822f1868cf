/*
 * Paints a small project's rows into an off-screen image, then checks what a right click at chosen
 * points resolves to and how commands hide and show a frame's changes. The fixture builds the
 * document, hands it to the row model and paints once, so the tests can take their click points
 * from the rectangles and bar ends the rows hold afterwards. The command test works on the
 * document alone and identifies a frame by its address, so objects, pointer samples, null and
 * removed frames must be refused.
 */
#include "views/row_editing/row_context.h"

#include "../timeline/timeline_fixture.h"
#include "support/widget_test_app.h"
#include "views/row_editing/timeline_moves.h"
#include "views/timeline/row_model.h"
#include "views/timeline/row_painter.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Frames every 500 ms for 5 s, pointer samples between them, an object from
// 1 s to 3 s and a tone from 1 s, painted from the movie start.
struct RowContext : ::testing::Test {
    RowContext()
    {
        kvtest::widgetTestApp(); // text needs the fonts of a GUI application
        // Ten frames, at 0 to 4500 ms after the movie start. Each sample lies 200 ms after its
        // frame, so no two markers share a time.
        for (uint32_t t = 0; t < 5000; t += 500) {
            auto frame = std::make_unique<rect_item>();
            frame->time = p.doc->start_time + t;
            frame->count = 2;
            p.doc->frames.push_back(std::move(frame));
            mouse_item sample;
            sample.time = p.doc->start_time + t + 200;
            p.doc->track.samples.push_back(sample);
        }
        // Object and sound times are absolute: the first 1000 is the movie start, the second the
        // offset into the movie.
        object = p.addObject(SHAP_RECT, 1000 + 1000, 1000 + 3000);
        p.writeTone("tone.wav", 22050, 1.0, 20000);
        p.addSound("tone.wav", 1000 + 1000);
        rows.SetViewport(800, 200, 16);
        rows.SetDocument(p.doc.get());
        QImage image(rows.width(), rows.height() - 16, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintRows(painter, rows, {});
    }
    // Gives the index of the first row of that kind, or -1. Row() casts the result to an unsigned
    // index, so it may only be asked for a kind that has a row.
    int RowOf(int kind) const
    {
        for (size_t i = 0; i < rows.rows().size(); ++i)
            if (rows.rows()[i]->kind == kind)
                return int(i);
        return -1;
    }
    const TreeRow& Row(int kind) const { return *rows.rows()[size_t(RowOf(kind))]; }
    static Point Centre(const Rect& r) { return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

    kvtest::TimelineProject p { 1000, 5000 };
    Shap* object;
    // Declared after p and so destroyed before it: the model was given a raw pointer to the
    // document p holds.
    RowModel rows { LoadSoundWaveform };
};

TEST_F(RowContext, ARightClickNamesTheElementItsRowAndTheMenu)
{
    const TreeRow& graphics = Row(ROW_GRAPHICS);
    const TreeRow& mouse = Row(ROW_MOUSE);
    const TreeRow& bar = Row(ROW_OBJECT);
    const TreeRow& sound = Row(ROW_SOUND);
    ASSERT_FALSE(graphics.hits.empty());
    ASSERT_FALSE(mouse.hits.empty());
    ASSERT_FALSE(bar.hits.empty());
    ASSERT_FALSE(sound.eyeBox.isEmpty());
    ASSERT_LT(sound.soundBarStartX, sound.soundBarEndX);
    const Point soundBar { (sound.soundBarStartX + sound.soundBarEndX) / 2, Centre(sound.rowRect).y };
    struct Case {
        const char* what;
        Point at;
        int menu;
        int row;
        // Frames, samples and objects have unrelated types, so a target is compared by address
        // alone.
        const void* item;
        bool onBox;
    };
    // Only elements the rows list as hits give a row and an item. The object row's boxes and glyph
    // set onBox with row -1, while the same places on the sound and Graphics rows set nothing.
    const Case cases[] = {
        { "frame marker", Centre(graphics.hits[1].rect), kFrameMenu, RowOf(ROW_GRAPHICS),
            graphics.hits[1].item, false },
        { "pointer sample", Centre(mouse.hits[0].rect), kObjectMenu, RowOf(ROW_MOUSE), mouse.hits[0].item,
            false },
        { "object bar", Centre(bar.hits[0].rect), kObjectMenu, RowOf(ROW_OBJECT), object, false },
        { "eye box", Centre(bar.eyeBox), kObjectMenu, -1, nullptr, true },
        { "lock box", Centre(bar.lockBox), kObjectMenu, -1, nullptr, true },
        { "group glyph", { 8, bar.rowRect.top + 11 }, kObjectMenu, -1, nullptr, true },
        { "the Graphics row's glyph column", { 8, graphics.rowRect.top + 11 }, kObjectMenu, -1, nullptr,
            false },
        { "sound bar", soundBar, kObjectMenu, -1, nullptr, false },
        { "sound row's eye box", Centre(sound.eyeBox), kObjectMenu, -1, nullptr, false },
        { "name column", { 20, Centre(bar.rowRect).y }, kObjectMenu, -1, nullptr, false },
        { "below the rows", { 400, 190 }, kObjectMenu, -1, nullptr, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const RowContextTarget target = FindRowContextTarget(rows, k.at);
        EXPECT_EQ(target.menu, k.menu);
        EXPECT_EQ(target.row, k.row);
        EXPECT_EQ(target.item, k.item);
        EXPECT_EQ(target.onBox, k.onBox);
    }
}

TEST_F(RowContext, FrameCommandsActOnlyOnALiveFrame)
{
    glimpser& doc = *p.doc;
    rect_item* frame = doc.frames[2].get();
    const void* sample = &doc.track.samples.front();

    EXPECT_FALSE(HideFrameChanges(doc, object)); // not a frame
    EXPECT_FALSE(HideFrameChanges(doc, sample));
    EXPECT_FALSE(ShowFrameChanges(doc, nullptr));

    EXPECT_TRUE(HideFrameChanges(doc, frame));
    EXPECT_TRUE(IsFrameOff(*frame));
    EXPECT_EQ(frame->count, 0);
    // A second hide must be refused: it would store the current count of 0 over the 2, and showing
    // the frame could no longer restore it.
    EXPECT_FALSE(HideFrameChanges(doc, frame)); // the first stored count stays
    EXPECT_EQ(frame->stored_blocks, 2);
    EXPECT_TRUE(ShowFrameChanges(doc, frame));
    EXPECT_EQ(frame->count, 2);
    EXPECT_FALSE(ShowFrameChanges(doc, frame)); // never hidden: nothing

    HideFrameChanges(doc, doc.frames[0].get());
    HideFrameChanges(doc, doc.frames[4].get());
    // Counts the frames it brought back. Frame 2 is already shown again, so only 0 and 4 count,
    // and a second call finds none.
    EXPECT_EQ(ShowAllFrameChanges(doc), 2);
    EXPECT_EQ(ShowAllFrameChanges(doc), 0);

    // A frame that left the document is never followed.
    const void* gone = doc.frames.back().get();
    // Destroys the frame, so gone may only be compared with the addresses of the frames still
    // there.
    doc.frames.pop_back();
    EXPECT_EQ(FindLiveFrame(doc, gone), nullptr);
    EXPECT_FALSE(HideFrameChanges(doc, gone));
}

} // namespace
} // namespace kv
