/*
 * Drives three toolbar buttons and their popups with made-up mouse events and checks which command
 * runs and with what value. The helpers send each event straight to a widget, so its handlers have
 * finished when the helper returns; only what depends on timers or queued events needs
 * deliverEventsUntil. Each test connects a QAction to a lambda that counts runs or reads the
 * choice back from the button, so a choice has to be stored before the command is triggered. For
 * the line and colour buttons a press opens the popup, and the release that chooses goes to the
 * popup itself.
 */
#include "shell/widgets/toolbar/colour_menu_button.h"
#include "shell/widgets/toolbar/line_type_button.h"
#include "shell/widgets/toolbar/switch_button.h"

#include "support/process_events.h"
#include "support/widget_test_app.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Qt's move events name no changed button, only those held, so a move passes NoButton and the
// others the left one. The event lives on the stack because sendEvent handles it at once and takes
// no ownership.
void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

void Press(QWidget& w, QPoint at)
{
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

// Held buttons are those still down after the event, so a release of the only button reports none,
// while a press already includes its own.
void Release(QWidget& w, QPoint at)
{
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void Drag(QWidget& w, QPoint at)
{
    SendMouse(w, QEvent::MouseMove, at, Qt::LeftButton);
}

// Halves are cut off: edges 10 and 21 give 15.
QPoint Centre(const Rect& r)
{
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// Qt needs the application object before any widget, and the fixture's constructor runs before the
// test body makes one.
class ToolbarButtonsTest : public ::testing::Test {
protected:
    ToolbarButtonsTest() { kvtest::widgetTestApp(); }
};

TEST_F(ToolbarButtonsTest, SwitchButtonClicksQuicklyAndOpensItsMenuWhenHeld)
{
    QWidget window;
    QAction note("Note", &window), colourful("Colorful note", &window);
    int notes = 0, colourfuls = 0;
    QObject::connect(&note, &QAction::triggered, [&] { ++notes; });
    QObject::connect(&colourful, &QAction::triggered, [&] { ++colourfuls; });
    QMenu menu;
    menu.addAction(&note);
    menu.addAction(&colourful);
    CSwitchButton button(&note, &menu, &window);
    button.resize(30, 30);
    window.show();

    // A click released at once is an ordinary click.
    Press(button, { 10, 10 });
    Release(button, { 10, 10 });
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(menu.isVisible());

    // Held until the timer fires: the menu opens, and the release sends nothing.
    Press(button, { 10, 10 });
    // Timers run only while events are delivered, so without this wait the press would stay a
    // short one.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return menu.isVisible(); }));
    EXPECT_TRUE(button.opened());
    Release(button, { 10, 10 });
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(colourfuls, 0);
    menu.hide();

    // The button runs the kind chosen last.
    button.SetCommand(&colourful);
    Press(button, { 10, 10 });
    Release(button, { 10, 10 });
    EXPECT_EQ(colourfuls, 1);
    EXPECT_EQ(notes, 1);
}

TEST_F(ToolbarButtonsTest, LinePopupOffersSixWidthsAndRunsTheCommandWithTheChosenOne)
{
    QWidget window;
    QAction command("Select line width", &window);
    CBCGLineTypeMenuButton button(&command, QString(), &window);
    // No width is negative, so -1 still standing later proves that the command never ran.
    int width = -1;
    QObject::connect(&command, &QAction::triggered, [&] { width = button.GetLineWidth(); });
    window.show();
    EXPECT_EQ(button.GetLineWidth(), 1);

    Press(button, { 5, 5 });
    CLinePopup* popup = button.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->size(), QSize(60, 104));
    // Items count from 0 and widths from 1, so item 0 gives width 1 and item 3 gives width 4.
    for (int i = 0; i < CLinePopup::kItems; ++i)
        EXPECT_EQ(CLinePopup::WidthAt(CLinePopup::ItemRect(i).center()), i + 1);

    // The popup opens on the press, with the pointer still over the button. The release that ends
    // this press therefore lies outside the popup, which the negative position imitates.
    Release(*popup, { -5, -5 });
    EXPECT_EQ(button.popup(), popup) << "the release of the opening press keeps it open";
    Release(*popup, { 2, 2 });
    EXPECT_EQ(width, -1) << "a click in the margin chooses nothing";
    EXPECT_EQ(button.GetLineWidth(), 1);

    Press(button, { 5, 5 });
    // The popup is asked for anew after each opening press instead of using the earlier pointer.
    ASSERT_NE(button.popup(), nullptr);
    Release(*button.popup(), CLinePopup::ItemRect(3).center());
    EXPECT_EQ(width, 4);
}

TEST_F(ToolbarButtonsTest, ColourPopupSlidesTheAlphaAndAppliesTheChosenColour)
{
    QWidget window;
    QAction fill("Select fill color", &window);
    std::vector<int> picked;
    std::vector<std::pair<int64_t, int>> applied;
    CBCGColorMenuButton button(&fill, {}, &window);
    button.EnableAutomaticButton("Transparency", kAutomaticColour, true);
    button.EnableOtherButton("Custom ", true);
    QObject::connect(&button, &CBCGColorMenuButton::alphaPicked, [&](int a) { picked.push_back(a); });
    QObject::connect(&fill, &QAction::triggered, [&] {
        applied.push_back({ button.colour(), button.GetAlpha() });
    });
    button.SetColor(0x0000FF, false);
    window.show();

    Press(button, { 5, 5 });
    CColorPopup* popup = button.popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->layout().cells.size(), 22u);
    Release(*popup, { 5, -10 });
    ASSERT_EQ(button.popup(), popup) << "the release of the opening press keeps it open";
    const Rect slider = popup->layout().cells[0].rect;
    // The right edge is exclusive, so the last pixel is right - 1: a slider from 4 to 105 has its
    // middle at 4 + (104 - 4) / 2 = 54.
    const int middle = slider.left + (slider.right - 1 - slider.left) / 2;

    // Dragging to the middle reports half the opacity at once.
    Drag(*popup, { slider.left + 1, Centre(slider).y() });
    Drag(*popup, { middle, Centre(slider).y() });
    ASSERT_FALSE(picked.empty());
    // Alpha falls from left to right over a range of 255, and half of it, cut to a whole number,
    // is 127.
    EXPECT_EQ(picked.back(), 127);
    // Beyond the right edge: alpha 0 once, then nothing until back inside.
    Drag(*popup, { popup->width() - 1, Centre(slider).y() + 40 });
    EXPECT_EQ(picked.back(), 0);
    // The next move differs by one pixel and is still outside, so an unchanged count shows that
    // the 0 is not reported again.
    const size_t count = picked.size();
    Drag(*popup, { popup->width() - 2, Centre(slider).y() + 40 });
    EXPECT_EQ(picked.size(), count);
    Drag(*popup, { middle, Centre(slider).y() });
    EXPECT_EQ(picked.back(), 127);

    // Releasing over the slider applies the current colour with that alpha.
    Release(*popup, { middle, Centre(slider).y() });
    // Dragging only emitted alphaPicked; the command runs for the first time on this release.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back(), (std::pair<int64_t, int> { 0x0000FF, 127 }));

    // A palette cell gives its colour with the slider's alpha; every button of
    // the command takes the colour.
    CBCGColorMenuButton twin(&fill, {}, &window);
    EXPECT_EQ(twin.colour(), 0x0000FF) << "a new button starts with its command's colour";
    Press(button, { 5, 5 });
    popup = button.popup();
    ASSERT_NE(popup, nullptr);
    // The reopened popup starts from the alpha applied last, so the palette cell below is applied
    // with 127 too.
    EXPECT_EQ(popup->alpha(), 127);
    const CColorButton& cell = popup->layout().cells[2];
    EXPECT_EQ(popup->CellAt(Centre(cell.rect)), 2);
    Release(*popup, Centre(cell.rect));
    EXPECT_EQ(applied.back(), (std::pair<int64_t, int> { cell.colour, 127 }));
    EXPECT_EQ(twin.colour(), cell.colour);
}

TEST_F(ToolbarButtonsTest, ColourDialogAppliesOnOkAndNothingOnCancel)
{
    QWidget window;
    QAction line("Select line color", &window);
    int runs = 0;
    QObject::connect(&line, &QAction::triggered, [&] { ++runs; });
    CBCGColorMenuButton button(&line, {}, &window);
    button.EnableAutomaticButton("Transparency", kAutomaticColour, true);
    button.EnableOtherButton("Custom ", true);
    button.SetColor(0x00FF00, false);
    window.show();

    bool answer = false;
    // Replaces the real dialog, which would wait for a user. The runner changes colour and alpha
    // in place, and its result tells whether to keep them. It writes them on cancel as well, so
    // the first pass proves that a refused choice is dropped.
    SetColourDialogRunner([&](QWidget*, uint32_t& colour, uint8_t& alpha) {
        EXPECT_EQ(colour, 0x00FF00u);
        colour = 0x123456;
        alpha = 80;
        return answer;
    });
    // Cancel goes first: the button must still hold 0x00FF00 when the second pass opens the
    // dialog, which the runner checks.
    for (bool ok : { false, true }) {
        answer = ok;
        Press(button, { 5, 5 });
        ASSERT_NE(button.popup(), nullptr);
        // The cell that opens the dialog is the last one, so with 22 cells its index is 21.
        const int dialog = int(button.popup()->layout().cells.size()) - 1;
        button.popup()->ClickCell(dialog);
        // Waits until the button has let go of its popup, so that the next pass opens a new one.
        kvtest::deliverEventsUntil([&] { return !button.popup(); });
        EXPECT_EQ(runs, ok ? 1 : 0);
        EXPECT_EQ(button.colour(), ok ? 0x123456 : 0x00FF00);
        EXPECT_EQ(button.GetAlpha(), ok ? 80 : 255);
    }
    // The runner is set outside this test's objects and captures its locals by reference, so it is
    // cleared before they go.
    SetColourDialogRunner({});
}

} // namespace
} // namespace kv
