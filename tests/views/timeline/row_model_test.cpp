#include "views/timeline/row_model.h"

#include "timeline_fixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::TimelineProject;

// Four objects (and one of another scene), two sounds from real files, and a
// generated click sound.
struct RowsFixture : ::testing::Test {
    RowsFixture()
    {
        rect = p.addObject(SHAP_RECT, 1000, 3000);
        note = p.addObject(SHAP_DIM2, 2000, 4000);
        p.addObject(SHAP_TEXT, 1000, 2000, SCENE_LOADING);
        button = p.addObject(SHAP_BUTTON, 5000, 9000);
        group = p.addObject(SHAP_GROUP, 1000, 61000);
        p.writeTone("voice.wav", 22050, 2.0, 8000);
        p.writeTone("music.wav", 11025, 2.0, 16000);
        voice = p.addSound("voice.wav", 1000);
        music = p.addSound("music.wav", 4000);
        SSoundA* click = p.addSound("voice.wav", 1500);
        click->role = SOUND_ROLE_CLICK;
        rows.SetViewport(800, 300, 16);
        EXPECT_TRUE(rows.SetDocument(p.doc.get()));
    }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (const auto& row : rows.rows())
            out.push_back(row->caption);
        return out;
    }
    std::vector<int> glyphs() const
    {
        std::vector<int> out;
        for (const auto& row : rows.rows())
            out.push_back(row->glyph);
        return out;
    }

    TimelineProject p { 1000, 59900 };
    Shap *rect, *note, *button, *group;
    SSoundA *voice, *music;
    RowModel rows { LoadSoundWaveform };
};

TEST_F(RowsFixture, RowsRunMouseObjectsTopFirstGraphicsThenSounds)
{
    EXPECT_EQ(captions(),
        (std::vector<std::string> {
            "Mouse", "Rectangle", "Colorful note", "Button", "Group", "Graphics", "Sound", "Sound" }));
    const auto& r = rows.rows();
    EXPECT_EQ(r[1]->object, rect);
    EXPECT_EQ(r[4]->object, group);
    // Sound rows: bottom layer first.
    EXPECT_EQ(r[6]->object, music);
    EXPECT_EQ(r[7]->object, voice);
    EXPECT_EQ(r[0]->icon, 0);
    EXPECT_EQ(r[1]->icon, 4);
    EXPECT_EQ(r[2]->icon, 11); // beyond the strip: no picture
    EXPECT_EQ(r[5]->icon, 8);
    EXPECT_EQ(r[6]->icon, 7);
    // The Mouse row starts selected.
    EXPECT_TRUE(rows.IsMouseRowSelected());
    // A sound's end follows its samples.
    EXPECT_EQ(voice->endTime, 3000);
    EXPECT_EQ(music->endTime, 6000);
}

TEST_F(RowsFixture, CollapsingAGroupLeavesItsHeadAndGroupsOfOneLookTheSame)
{
    rows.AssignGlyphs();
    EXPECT_EQ(glyphs(), (std::vector<int> { 0, 15, 13, 13, 12, 0, 15, 12 }));
    rows.SetGroupExpanded(ROW_OBJECT, false);
    EXPECT_EQ(glyphs(), (std::vector<int> { 0, 11, 10, 10, 10, 0, 15, 12 }));
    EXPECT_EQ(rows.CountShownRows(), 5);
    rows.SetGroupExpanded(ROW_OBJECT, true);
    EXPECT_EQ(rows.CountShownRows(), 8);

    rows.RemoveObjectRow(voice);
    rows.AssignGlyphs();
    EXPECT_EQ(rows.rows().back()->glyph, GLYPH_ONLY);
    rows.SetGroupExpanded(ROW_SOUND, false);
    EXPECT_EQ(rows.rows().back()->glyph, GLYPH_COLLAPSED_HEAD);
}

TEST_F(RowsFixture, ScrollBarsFollowTheMovieLengthAndTheRowCount)
{
    // 59 900 ms: the bar counts 100-ms steps up to the origin that shows
    // the last step (599) 32 pixels before the scroll bar, 49 steps on.
    const RowScrollBars& bars = rows.UpdateScrollBars();
    EXPECT_TRUE(bars.horizontalShown);
    EXPECT_EQ(bars.horizontalPage, (800 - 152) / 12);
    EXPECT_EQ(bars.horizontalMaximum, 599 - 49);
    EXPECT_FALSE(bars.verticalShown); // 8 × 22 fits in 284

    rows.SetViewport(800, 100, 16);
    EXPECT_TRUE(rows.scrollBars().verticalShown);
    EXPECT_EQ(rows.scrollBars().verticalMaximum, 8 * 22);
    EXPECT_EQ(rows.scrollBars().verticalPage, 84);

    // Page Down walks the selection to the last row and brings it into view.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(rows.PageDown());
    EXPECT_FALSE(rows.PageDown()); // nothing after the last row
    EXPECT_TRUE(rows.rows().back()->selected);
    // A row counts as in view once its top is: the last row's top came into
    // view at offset 88 (row 4 brought to the top).
    EXPECT_EQ(rows.verticalOffset(), 88);
    EXPECT_TRUE(rows.PageUp());
    EXPECT_TRUE(rows.rows()[6]->selected);

    // Emptied when the project goes: nothing reaches its document afterwards.
    rows.RemoveAllRows();
    EXPECT_FALSE(rows.scrollBars().horizontalShown);
    EXPECT_FALSE(rows.scrollBars().verticalShown);
    EXPECT_EQ(rows.document(), nullptr);
    rows.AddObjectRow(rect);
    EXPECT_TRUE(rows.rows().empty());
}

TEST_F(RowsFixture, RowsEndAfterTheMovieOrAtThePaneEdge)
{
    // Origin 0: x0 + 12 × (length + 100) / 100, or the pane's right edge.
    rows.SetViewport(20000, 300, 16);
    EXPECT_EQ(rows.RowRight(), 152 + 12 * (59900 + 100) / 100);
    rows.SetViewport(800, 300, 16);
    EXPECT_EQ(rows.RowRight(), 800);
    rows.SetViewport(800, 60, 16); // the vertical bar takes its width
    EXPECT_EQ(rows.RowRight(), 784);
}

TEST_F(RowsFixture, SelectionFollowsTheView)
{
    rows.FocusObjectRow(button);
    EXPECT_TRUE(rows.rows()[3]->selected);
    EXPECT_FALSE(rows.IsMouseRowSelected());
    rows.SelectObjectRow(rect);
    EXPECT_TRUE(rows.rows()[1]->selected);
    EXPECT_TRUE(rows.rows()[3]->selected);
    rows.FocusObjectRow(nullptr); // the view lost its focus: the Mouse row
    EXPECT_TRUE(rows.IsMouseRowSelected());
    EXPECT_FALSE(rows.rows()[1]->selected);
    rows.ClearRowSelection();
    EXPECT_FALSE(rows.IsMouseRowSelected());
    // An object of another scene has no row; asking for it changes nothing.
    rows.FocusObjectRow(p.shapes().objects.front().get() == rect ? nullptr : rect);
}

TEST_F(RowsFixture, NewObjectsAndLayerChangesReachTheRows)
{
    Shap* line = p.addObject(SHAP_LINE, 1000, 80000);
    rows.AddObjectRow(line);
    EXPECT_EQ(rows.rows()[1]->object, line);
    EXPECT_TRUE(rows.rows()[1]->selected);
    EXPECT_EQ(p.doc->end_time, 80000u); // the duration follows

    // The button moves to the top layer.
    auto moved = p.shapes().RemoveObject(button);
    p.shapes().AddFirst(std::move(moved));
    rows.ReorderRows();
    EXPECT_EQ(rows.rows()[1]->object, button);
    EXPECT_EQ(rows.rows()[6]->caption, "Graphics");

    // Sounds follow their layers too (an undo puts them back in any order),
    // bottom layer first.
    p.shapes().AddLast(p.shapes().RemoveObject(voice));
    rows.ReorderRows();
    ASSERT_EQ(rows.rows().size(), 9u);
    EXPECT_EQ(rows.rows()[7]->object, voice);
    EXPECT_EQ(rows.rows()[8]->object, music);
    EXPECT_EQ(rows.rows()[8]->glyph, GLYPH_LAST);

    rows.SetDocument(nullptr);
    EXPECT_EQ(rows.rows().size(), 9u); // rows are left alone
    rows.AddObjectRow(line); // without a document: nothing
    EXPECT_EQ(rows.rows().size(), 9u);
}

TEST(RowModel, AProjectWithoutObjectsShowsMouseAndGraphics)
{
    TimelineProject p;
    RowModel rows { LoadSoundWaveform };
    rows.SetViewport(400, 200, 16);
    ASSERT_TRUE(rows.SetDocument(p.doc.get()));
    ASSERT_EQ(rows.rows().size(), 2u);
    EXPECT_EQ(rows.rows()[0]->kind, ROW_MOUSE);
    EXPECT_EQ(rows.rows()[1]->kind, ROW_GRAPHICS);
    EXPECT_TRUE(rows.IsMouseRowSelected());
}

TEST(RowModel, SilentAndDamagedSoundsGetRowsWithoutWaveform)
{
    TimelineProject p;
    p.writeTone("silent.wav", 22050, 1.0, 0);
    p.writeBytes(
        "damaged.wav", { 'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E', 'f', 'm', 't' });
    SSoundA* silent = p.addSound("silent.wav", 1000);
    SSoundA* damaged = p.addSound("damaged.wav", 3000);
    SSoundA* missing = p.addSound("missing.wav", 5000);
    RowModel rows { LoadSoundWaveform };
    rows.SetViewport(800, 200, 16);
    ASSERT_TRUE(rows.SetDocument(p.doc.get()));
    ASSERT_EQ(rows.rows().size(), 5u);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(rows.rows()[i]->kind, ROW_SOUND);
    EXPECT_EQ(rows.rows()[4]->object, silent);
    ASSERT_TRUE(rows.rows()[4]->wave);
    EXPECT_FALSE(rows.rows()[4]->wave->Drawable());
    EXPECT_EQ(silent->endTime, 2000);
    // A file that gives no samples keeps the sound's times.
    EXPECT_FALSE(rows.rows()[3]->wave && rows.rows()[3]->wave->Drawable());
    EXPECT_EQ(damaged->endTime, 4000);
    EXPECT_FALSE(rows.rows()[2]->wave);
    EXPECT_EQ(missing->endTime, 6000);
}

// Without a loader no file is read: each sound row waits for its result,
// which only the row it was asked for takes.
TEST(RowModel, WaveformsComeLaterAndOnlyToTheirOwnRows)
{
    TimelineProject p { 1000, 5000 };
    p.writeTone("voice.wav", 22050, 2.0, 8000);
    SSoundA* voice = p.addSound("voice.wav", 1000);
    SSoundA* gone = p.addSound("voice.wav", 2000);
    RowModel rows;
    rows.SetViewport(800, 200, 16);
    ASSERT_TRUE(rows.SetDocument(p.doc.get()));
    const std::vector<WaveformRequest> asked = rows.TakeWaveformRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(rows.TakeWaveformRequests().empty()); // each asked once
    for (const WaveformRequest& request : asked)
        EXPECT_EQ(request.file, p.dir / "voice.wav");
    EXPECT_EQ(voice->endTime, 2000); // unchanged until the samples come
    const int goneRow = rows.RowOf(gone);
    ASSERT_GE(goneRow, 0);
    const uint64_t goneTicket = rows.rows()[size_t(goneRow)]->waveTicket;
    rows.RemoveObjectRow(gone);

    for (const WaveformRequest& request : asked)
        EXPECT_EQ(
            rows.SetWaveform(request.ticket, LoadSoundWaveform(request.file)), request.ticket != goneTicket);
    const TreeRow& row = *rows.rows()[size_t(rows.RowOf(voice))];
    ASSERT_TRUE(row.wave);
    EXPECT_TRUE(row.wave->Drawable());
    EXPECT_EQ(row.waveTicket, 0u);
    EXPECT_EQ(voice->endTime, 3000);
    EXPECT_EQ(gone->endTime, 3000); // its row went: its times stay

    // A sound added later lengthens the movie once its samples are known;
    // a result that comes after its project went finds no row.
    SSoundA* late = p.addSound("voice.wav", 5000);
    rows.AddObjectRow(late);
    const std::vector<WaveformRequest> more = rows.TakeWaveformRequests();
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(rows.SetWaveform(more[0].ticket, LoadSoundWaveform(more[0].file)));
    EXPECT_EQ(late->endTime, 7000);
    EXPECT_EQ(p.doc->end_time, 7000u);
    rows.SetDocument(p.doc.get());
    const std::vector<WaveformRequest> again = rows.TakeWaveformRequests();
    rows.RemoveAllRows();
    EXPECT_FALSE(rows.SetWaveform(again.front().ticket, LoadSoundWaveform(again.front().file)));
}

} // namespace
} // namespace kv
