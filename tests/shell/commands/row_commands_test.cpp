#include "objects/shap.h"
#include "project_frame_fixture.h"
#include "views/row_editing/timeline_moves.h"
#include "views/timeline/row_model.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace kvtest {
namespace {

using RowCommands = ProjectFrameTest;

// Marks the range from a to b (ms from the movie start) on the strip as a
// drag over its ruler does.
void MarkRange(kv::CFrameTitleTip& strip, int32_t a, int32_t b)
{
    kv::StripModel& m = strip.model();
    const int y = 10;
    m.Press({ m.scale().XOf(a) + 1, y });
    m.Move({ m.scale().XOf(b) + 1, y });
    m.Release({ m.scale().XOf(b) + 1, y }, false);
}

TEST_F(RowCommands, DeleteWithAMarkedRangeAsksThenCutsItOut)
{
    Open(50); // 5 s
    const uint32_t length = document->end_time - document->start_time;
    const size_t frames = document->frames.size();
    // An object moved and then cut out with the range: its undo record goes.
    kv::ObjectEditor& editor = view->editor();
    editor.SetTool(kv::kToolRect);
    editor.Press({ 40, 40 }, false);
    editor.Release({ 80, 70 }, false);
    editor.Nudge(1, 0);
    editor.DeleteSelection(true);
    ASSERT_TRUE(view->CanUndo());

    MarkRange(*strip, 1000, 3000);
    uint32_t low = 0, high = 0;
    ASSERT_TRUE(strip->GetSelectedRange(low, high));
    ASSERT_TRUE(enabled(206)) << "Delete serves a marked range without a selection";

    view->SetModified(false);
    AnswerNextBox(QMessageBox::No);
    action(206)->trigger();
    EXPECT_EQ(boxText, "Are you sure to delete this part of movie?");
    EXPECT_EQ(document->frames.size(), frames);
    EXPECT_TRUE(strip->GetSelectedRange(low, high));
    EXPECT_TRUE(view->IsModified());

    AnswerNextBox(QMessageBox::Yes);
    action(206)->trigger();
    EXPECT_LE(document->end_time - document->start_time, length - (high - low));
    EXPECT_LT(document->frames.size(), frames);
    EXPECT_FALSE(strip->GetSelectedRange(low, high));
    EXPECT_EQ(strip->GetPosition(), 1000u);
    EXPECT_EQ(view->GetPosition(), 1000u);
    EXPECT_FALSE(view->CanUndo());
    EXPECT_EQ(rows->model().document(), document);
}

TEST_F(RowCommands, ARightClickOnAFrameMarkerGivesTheFrameCommandsTheirFrame)
{
    Open(50);
    std::vector<std::pair<int, QPoint>> shown;
    kv::SetRowContextMenu([&](int menu, QPoint at) { shown.emplace_back(menu, at); });
    rows->grab(); // lays the rows out
    const kv::TreeRow* graphics = nullptr;
    for (const auto& row : rows->model().rows())
        if (row->kind == kv::ROW_GRAPHICS)
            graphics = row.get();
    ASSERT_TRUE(graphics && graphics->hits.size() > 3);
    const kv::RowHit hit = graphics->hits[3];
    auto* frame3 = static_cast<const kv::rect_item*>(hit.item);
    auto rightClick = [&](kv::Point p) {
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, QPoint(p.x, p.y), rows->mapToGlobal(QPoint(p.x, p.y)));
        QApplication::sendEvent(rows, &event);
    };

    rightClick({ (hit.rect.left + hit.rect.right) / 2, (hit.rect.top + hit.rect.bottom) / 2 });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().first, 295);
    EXPECT_EQ(rows->GetContextItem(), frame3);
    EXPECT_FALSE(rows->model().IsMouseRowSelected()); // the Graphics row is

    view->SetModified(false);
    action(296)->trigger();
    EXPECT_TRUE(kv::IsFrameOff(*frame3));
    EXPECT_TRUE(view->IsModified());
    action(297)->trigger();
    EXPECT_FALSE(kv::IsFrameOff(*frame3));
    action(296)->trigger();
    ASSERT_TRUE(enabled(294));
    action(294)->trigger();
    EXPECT_FALSE(kv::IsFrameOff(*frame3));

    // View rectangle, the frame menu's item, switches the block outlines.
    EXPECT_FALSE(view->AreBlocksShown());
    action(298)->trigger();
    EXPECT_TRUE(view->AreBlocksShown());
    frame->commandUi().UpdateStates();
    EXPECT_TRUE(action(298)->isChecked());
    action(298)->trigger();
    EXPECT_FALSE(view->AreBlocksShown());

    // Below the rows: the object menu, and no item for the frame commands.
    rightClick({ 400, rows->height() - 20 });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back().first, 191);
    EXPECT_EQ(rows->GetContextItem(), nullptr);
    const uint8_t count = frame3->count;
    action(296)->trigger();
    EXPECT_EQ(frame3->count, count);
    kv::SetRowContextMenu({});
}

} // namespace
} // namespace kvtest

namespace kvtest {
namespace {

TEST_F(RowCommands, TheGroupGlyphCollapsesTheObjectRowsByClickAndByRightClick)
{
    Open(20);
    kv::ObjectEditor& editor = view->editor();
    editor.SetTool(kv::kToolRect);
    editor.Press({ 40, 40 }, false);
    editor.Release({ 80, 70 }, false);
    std::vector<int> menus;
    kv::SetRowContextMenu([&](int menu, QPoint) { menus.push_back(menu); });
    rows->grab();
    const kv::TreeRow* objectRow = nullptr;
    for (const auto& row : rows->model().rows())
        if (row->kind == kv::ROW_OBJECT)
            objectRow = row.get();
    ASSERT_TRUE(objectRow);
    const QPoint glyph(8, objectRow->rowRect.top + 11);
    ASSERT_TRUE(rows->model().GroupExpanded(kv::ROW_OBJECT));

    QMouseEvent press(QEvent::MouseButtonPress, glyph, rows->mapToGlobal(glyph), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, glyph, rows->mapToGlobal(glyph), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
    EXPECT_FALSE(rows->model().GroupExpanded(kv::ROW_OBJECT));

    QContextMenuEvent right(QContextMenuEvent::Mouse, glyph, rows->mapToGlobal(glyph));
    QApplication::sendEvent(rows, &right);
    EXPECT_TRUE(rows->model().GroupExpanded(kv::ROW_OBJECT));
    EXPECT_EQ(menus, std::vector<int> { 191 });
    kv::SetRowContextMenu({});
}

} // namespace
} // namespace kvtest
