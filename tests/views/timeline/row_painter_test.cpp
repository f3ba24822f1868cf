#include "views/timeline/row_painter.h"

#include "support/widget_test_app.h"
#include "timeline_fixture.h"
#include "views/timeline/row_model.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// A minute of frames (one every 100 ms, every tenth one empty), cursor points
// of each kind, an object and a tone.
struct PaintedRows : ::testing::Test {
    PaintedRows()
    {
        kvtest::widgetTestApp(); // text needs the fonts of a GUI application
        for (uint32_t t = 0; t < 60000; t += 100) {
            auto frame = std::make_unique<rect_item>();
            frame->time = p.doc->start_time + t;
            frame->count = t % 1000 == 0 ? 0 : 1;
            p.doc->frames.push_back(std::move(frame));
        }
        const uint8_t kinds[] = { SAMPLE_MOVE, SAMPLE_CLICK, SAMPLE_DOUBLE_CLICK, SAMPLE_KEY };
        for (uint32_t i = 0; i < 400; ++i) {
            mouse_item sample;
            sample.time = p.doc->start_time + i * 150;
            sample.kind = kinds[i % 4];
            p.doc->track.samples.push_back(sample);
        }
        object = p.addObject(SHAP_RECT, 1000 + 500, 1000 + 2500);
        p.writeTone("tone.wav", 22050, 3.0, 20000);
        p.addSound("tone.wav", 1000 + 1000);
        rows.SetViewport(800, 200, 16);
        rows.SetDocument(p.doc.get());
    }
    QImage Paint(int32_t origin = 0)
    {
        rows.scale.origin = origin;
        QImage image(rows.width(), rows.height() - 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintRows(painter, rows, {});
        return image;
    }
    const TreeRow& Row(int kind) const
    {
        for (const auto& row : rows.rows())
            if (row->kind == kind)
                return *row;
        throw std::runtime_error("no such row");
    }

    kvtest::TimelineProject p { 1000, 60000 };
    Shap* object;
    RowModel rows { LoadSoundWaveform };
};

TEST_F(PaintedRows, OnlyMarkersOnTheVisibleBarsAreEntered)
{
    const QImage image = Paint();
    // Frames from x0 (time 0 at 158) to the pane's right edge.
    int visible = 0;
    for (uint32_t t = 0; t < 60000; t += 100) {
        const int x = rows.scale.XOf(t);
        visible += x >= 152 && x <= 800;
    }
    EXPECT_EQ(Row(ROW_GRAPHICS).hits.size(), size_t(visible));
    EXPECT_LT(Row(ROW_GRAPHICS).hits.size(), p.doc->frames.size());
    // Scrolled on: the entries follow.
    Paint(30000);
    EXPECT_EQ(Row(ROW_GRAPHICS).hits.front().item, p.doc->frames[300].get());
    for (const RowHit& hit : Row(ROW_MOUSE).hits)
        EXPECT_GE(static_cast<const mouse_item*>(hit.item)->time, 1000u + 30000 - 100);
}

TEST_F(PaintedRows, BarsMarkersAndWaveformsAreDrawnWhereTheirTimesLie)
{
    const QImage image = Paint();
    const TreeRow& bar = Row(ROW_OBJECT);
    ASSERT_EQ(bar.hits.size(), 2u);
    EXPECT_EQ(bar.hits[0].rect.left, rows.scale.XOf(500) - 3);
    EXPECT_TRUE(bar.hits[1].endHandle);
    const int mid = bar.rowRect.top + 11;
    EXPECT_EQ(image.pixelColor(rows.scale.XOf(1500), mid), QColor(0xFF, 0xFF, 0x40)); // light yellow

    // An empty frame carries a red cross; a click marker is blue, a key green.
    const int graphicsMid = Row(ROW_GRAPHICS).rowRect.top + 11;
    const int x = rows.scale.XOf(1000);
    EXPECT_EQ(image.pixelColor(x - 1, graphicsMid).red(), 0xFF);
    EXPECT_EQ(image.pixelColor(x - 1, graphicsMid).green(), 0);
    const int mouseMid = Row(ROW_MOUSE).rowRect.top + 11;
    EXPECT_EQ(image.pixelColor(rows.scale.XOf(150), mouseMid), QColor(0, 0, 0xFF));
    EXPECT_EQ(image.pixelColor(rows.scale.XOf(450), mouseMid), QColor(0, 0xFF, 0));

    // The tone fills its 3 s of bar, 6 pixels up and down from the middle.
    const TreeRow& sound = Row(ROW_SOUND);
    EXPECT_EQ(sound.soundBarStartX, rows.scale.XOf(1000));
    EXPECT_EQ(sound.soundBarEndX, rows.scale.XOf(4000));
    const int top = sound.rowRect.top;
    const int column = rows.scale.XOf(2000);
    int inked = 0;
    for (int y = top; y < top + 22; ++y)
        inked += image.pixelColor(column, y) == QColor(0, 0x40, 0);
    EXPECT_GE(inked, 12);
    EXPECT_NE(image.pixelColor(rows.scale.XOf(4000) + 2, top + 11), QColor(0, 0x40, 0));
}

TEST_F(PaintedRows, TheEndHandleSitsOnTheBarsPaintedEnd)
{
    const QImage image = Paint();
    const TreeRow& bar = Row(ROW_OBJECT);
    const int mid = bar.rowRect.top + 11;
    // The outline's last column at the bar's middle row.
    const QColor outline(0x7F, 0x7F, 0);
    int paintedEnd = -1;
    for (int x = rows.scale.XOf(2500) - 8; x < rows.scale.XOf(2500) + 12; ++x)
        if (image.pixelColor(x, mid) == outline)
            paintedEnd = x;
    ASSERT_GE(paintedEnd, 0);
    // A press on the last few painted columns or just beyond them takes the
    // end handle: the first hit that holds the point decides.
    for (int x = paintedEnd - 2; x <= paintedEnd + 2; ++x) {
        const RowHit* first = nullptr;
        for (const RowHit& hit : bar.hits)
            if (!first && hit.rect.contains(Point { x, mid }))
                first = &hit;
        ASSERT_NE(first, nullptr) << x - paintedEnd;
        EXPECT_TRUE(first->endHandle) << x - paintedEnd;
    }
}

TEST_F(PaintedRows, EveryRowEndsAtTheSameRightEdgeAndHiddenRowsAreNotDrawn)
{
    rows.SetViewport(20000, 200, 16);
    Paint();
    for (const auto& row : rows.rows())
        EXPECT_EQ(row->rowRect.right, 152 + 12 * (60000 + 100) / 100);
    rows.SetGroupExpanded(ROW_OBJECT, false); // one object: it stays
    rows.SetViewport(800, 60, 16); // two rows fit
    Paint();
    int drawn = 0;
    for (const auto& row : rows.rows())
        drawn += row->rowRect.top != -1;
    EXPECT_EQ(drawn, 3); // the third band is cut by the pane's bottom
}

// Every sound shows its bar from its start to its end: a silent one, one
// whose file gives no samples, and one whose samples are still being read
// (a model without a loader), as well as one with a waveform on it.
TEST(SoundBars, ShowWhereEachSoundPlays)
{
    kvtest::widgetTestApp();
    kvtest::TimelineProject p { 1000, 20000 };
    p.writeTone("tone.wav", 22050, 2.0, 20000);
    p.writeTone("silent.wav", 22050, 2.0, 0);
    p.writeBytes("junk.wav", { 'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd' });
    struct Case {
        const char* file;
        bool loaded;
    } cases[] = { { "tone.wav", true }, { "silent.wav", true }, { "junk.wav", true }, { "tone.wav", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.loaded ? "" : ", being read"));
        p.shapes().RemoveAll();
        SSoundA* sound = p.addSound(c.file, 1000 + 3000);
        sound->endTime = 1000 + 5000; // the two seconds its file holds
        RowModel rows(c.loaded ? RowModel::WaveformLoader(LoadSoundWaveform) : RowModel::WaveformLoader());
        rows.SetViewport(800, 200, 16);
        ASSERT_TRUE(rows.SetDocument(p.doc.get()));
        QImage image(rows.width(), rows.height() - 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PaintRows(painter, rows, {});
        }
        const TreeRow& row = *rows.rows().back();
        ASSERT_EQ(row.kind, ROW_SOUND);
        const int xs = rows.scale.XOf(3000), xe = rows.scale.XOf(5000);
        EXPECT_EQ(row.soundBarStartX, xs);
        EXPECT_EQ(row.soundBarEndX, xe);
        // Inside the bar every column is marked at its top and bottom rows
        // and never left the row's own colour; outside it none is.
        const int top = row.rowRect.top;
        const QColor plain = image.pixelColor(xs - 3, top + 11);
        for (int x = xs; x < xe; ++x) {
            EXPECT_NE(image.pixelColor(x, top + 3), plain) << x;
            EXPECT_NE(image.pixelColor(x, top + 11), plain) << x;
        }
        for (int x : { xs - 2, xe + 1 })
            EXPECT_EQ(image.pixelColor(x, top + 11), plain) << x;
    }
}

} // namespace
} // namespace kv
