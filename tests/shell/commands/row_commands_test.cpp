/*
 * Sends synthetic mouse and context menu events to the timeline's rows and checks which menu is
 * asked for, which item the commands then act on, and how a row group folds. Both tests open a
 * project, install a callback that records menu ids, and render the widget so that the row
 * rectangles exist. Commands triggered afterwards take the item left by the last right click as
 * their target. The callback is set through a free function rather than on the frame, so each test
 * clears it at its end.
 */
#include "objects/shap.h"
#include "project_frame_fixture.h"
#include "views/row_editing/timeline_moves.h"
#include "views/timeline/row_model.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace kvtest {
namespace {

using RowCommands = ProjectFrameTest;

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
    // The fourth marker of the row; the size check above guarantees that it exists.
    const kv::RowHit hit = graphics->hits[3];
    auto* frame3 = static_cast<const kv::rect_item*>(hit.item);
    auto rightClick = [&](kv::Point p) {
        // The event carries the position both in the widget's coordinates and on the screen.
        // sendEvent delivers it at once, so the callback has already run when the lambda returns.
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, QPoint(p.x, p.y), rows->mapToGlobal(QPoint(p.x, p.y)));
        QApplication::sendEvent(rows, &event);
    };

    rightClick({ (hit.rect.left + hit.rect.right) / 2, (hit.rect.top + hit.rect.bottom) / 2 });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().first, 295);
    EXPECT_EQ(rows->GetContextItem(), frame3);
    EXPECT_FALSE(rows->model().IsMouseRowSelected()); // the Graphics row is

    // Cleared so that the check after the command shows that 296 itself marked the view as
    // modified.
    view->SetModified(false);
    action(296)->trigger();
    EXPECT_TRUE(kv::IsFrameOff(*frame3));
    EXPECT_TRUE(view->IsModified());
    action(297)->trigger();
    EXPECT_FALSE(kv::IsFrameOff(*frame3));
    // Switched off once more so that 294 has something to undo; 297 has just turned the frame on
    // again.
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
    // The count is taken just before the command: with no context item, 296 must leave the marker
    // of the earlier right click alone.
    const uint8_t count = frame3->count;
    action(296)->trigger();
    EXPECT_EQ(frame3->count, count);
    // The callback refers to the local vector, so it must be gone before the vector is.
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
    // Dragging with the rectangle tool from (40, 40) to (80, 70) adds the object whose row the
    // loop below looks for.
    editor.SetTool(kv::kToolRect);
    editor.Press({ 40, 40 }, false);
    editor.Release({ 80, 70 }, false);
    std::vector<int> menus;
    kv::SetRowContextMenu([&](int menu, QPoint) { menus.push_back(menu); });
    // Rendering has to follow the drawing, because the glyph's position is computed from the new
    // row's rectangle.
    rows->grab();
    const kv::TreeRow* objectRow = nullptr;
    for (const auto& row : rows->model().rows())
        if (row->kind == kv::ROW_OBJECT)
            objectRow = row.get();
    ASSERT_TRUE(objectRow);
    const QPoint glyph(8, objectRow->rowRect.top + 11);
    ASSERT_TRUE(rows->model().GroupExpanded(kv::ROW_OBJECT));

    // The fold needs a full click, so press and release are both sent. The release lists no held
    // buttons, since the left one is already up by then.
    QMouseEvent press(QEvent::MouseButtonPress, glyph, rows->mapToGlobal(glyph), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, glyph, rows->mapToGlobal(glyph), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
    EXPECT_FALSE(rows->model().GroupExpanded(kv::ROW_OBJECT));

    // The right click unfolds the group and also asks for the object menu. The list ends with a
    // single 191, which shows that the left click asked for no menu.
    QContextMenuEvent right(QContextMenuEvent::Mouse, glyph, rows->mapToGlobal(glyph));
    QApplication::sendEvent(rows, &right);
    EXPECT_TRUE(rows->model().GroupExpanded(kv::ROW_OBJECT));
    EXPECT_EQ(menus, std::vector<int> { 191 });
    kv::SetRowContextMenu({});
}

} // namespace
} // namespace kvtest
