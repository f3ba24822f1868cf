/*
 * Pins down the frame's small layout and text rules, which are plain functions of their arguments
 * and need no window. The tests mostly run through a table of inputs and expected results and name
 * the failing row in the message. No state passes from one test to another.
 */
#include "shell/frame_rules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(StatusTabWidth, SplitsTheBarByWidth)
{
    // The tab fills the bar up to a width of 240 and stays at 240 until the bar reaches 560. From
    // there it gets what is left after 320: 561 - 320 = 241 and 1000 - 320 = 680.
    const struct {
        int width;
        int tab;
    } cases[]
        = { { 0, 0 }, { 100, 100 }, { 240, 240 }, { 241, 240 }, { 560, 240 }, { 561, 241 }, { 1000, 680 } };
    for (const auto& c : cases)
        EXPECT_EQ(StatusTabWidth(c.width), c.tab) << "width " << c.width;
}

TEST(WithLineBreakChances, BreaksOnlyRunsLongerThanTheLimit)
{
    const std::string z = "\xE2\x80\x8B"; // zero-width space
    const std::string e = "\xC3\xA9"; // e acute, two bytes
    // With a limit of 4 a break goes in only when a fifth character follows, so "abcd" stays
    // whole. Characters count, not bytes: five e acute are ten bytes and get one break. A space,
    // slash, hyphen or line end starts the count again.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        { "", "" },
        { "abcd", "abcd" },
        { "abcde", "abcd" + z + "e" },
        { "abcdefghij", "abcd" + z + "efgh" + z + "ij" },
        { "abcd efgh", "abcd efgh" },
        { "abc/defg-hijk\nlmno", "abc/defg-hijk\nlmno" },
        { "/aaaaaa/b", "/aaaa" + z + "aa/b" },
        { e + e + e + e + e, e + e + e + e + z + e },
        { "x" + e + "yz" + e + "w", "x" + e + "yz" + z + e + "w" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithLineBreakChances(c.text, 4), c.expected) << c.text;
}

TEST(MainMessageBoxLook, AddsTheExclamationIconUnlessInformationIsAsked)
{
    // Styles are the Win32 message box flags: the low bits choose the buttons, and 0x40 asks for
    // the information icon. In 0x20 | 3 the three buttons stay, but the question icon gives way to
    // the exclamation mark.
    const struct {
        unsigned style;
        BoxIcon icon;
        BoxButtons buttons;
    } cases[] = {
        { 0, BoxIcon::Exclamation, BoxButtons::Ok },
        { 4, BoxIcon::Exclamation, BoxButtons::YesNo },
        { 0x10, BoxIcon::Exclamation, BoxButtons::Ok }, // the stop icon is overridden
        { 0x20 | 3, BoxIcon::Exclamation, BoxButtons::YesNoCancel },
        { 0x40, BoxIcon::Information, BoxButtons::Ok },
        { 0x40 | 1, BoxIcon::Information, BoxButtons::OkCancel },
        { 0x40 | 4, BoxIcon::Information, BoxButtons::YesNo },
        { 5, BoxIcon::Exclamation, BoxButtons::RetryCancel },
    };
    for (const auto& c : cases) {
        const MessageBoxLook look = MainMessageBoxLook(c.style);
        EXPECT_EQ(look.icon, c.icon) << "style " << c.style;
        EXPECT_EQ(look.buttons, c.buttons) << "style " << c.style;
    }
}

TEST(WithModifiedMark, KeepsAtMostOneTrailingStar)
{
    EXPECT_EQ(WithModifiedMark("demo", true), "demo*");
    // Marking a marked name adds no second star, so the rule can be applied again at each update.
    EXPECT_EQ(WithModifiedMark(WithModifiedMark("demo", true), true), "demo*");
    EXPECT_EQ(WithModifiedMark("demo*", false), "demo");
    EXPECT_EQ(WithModifiedMark("demo", false), "demo");
    EXPECT_EQ(WithModifiedMark("", false), "");
    // Only one star is taken off, so a star before it stays part of the name.
    EXPECT_EQ(WithModifiedMark("a**", false), "a*");
}

TEST(ComposeFrameTitle, TellsTheRecordingElseTheSceneAndTheActiveProject)
{
    // A first value that is not empty takes over the title: with "rec", true and "demo1" neither
    // the loading text nor the project appears. Otherwise the flag puts the loading text in front
    // and the project follows in brackets.
    const struct {
        FrameTitleState state;
        const char* title;
    } cases[] = {
        { {}, "Kelvaro" },
        { { "", false, "demo1" }, "Kelvaro - [demo1]" },
        { { "", false, "demo1*" }, "Kelvaro - [demo1*]" },
        { { "", true, "demo1*" }, "[Loading screen] - Kelvaro - [demo1*]" },
        { { "rec", false, "" }, "[rec] - Kelvaro" },
        { { "rec", true, "demo1" }, "[rec] - Kelvaro" },
        // Names show the characters that would turn them around as codes.
        { { "", false, "report\u202Efdp*" }, "Kelvaro - [report\\u202Efdp*]" },
        { { "\u2067rec\u2069", false, "" }, "[\\u2067rec\\u2069] - Kelvaro" },
        { { "", false, "pay\u2028roll\u200B*" }, "Kelvaro - [pay\\u2028roll\\u200B*]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeFrameTitle(c.state), c.title) << c.title;
}

TEST(PictureFormatOf, ChoosesTheLoaderByTheEndingWithoutCase)
{
    EXPECT_EQ(PictureFormatOf("ui3/main_toolbar.PNG"), PictureFormat::Png);
    EXPECT_EQ(PictureFormatOf("splash.jpg"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("a.Tga"), PictureFormat::Tga);
    EXPECT_EQ(PictureFormatOf("b.bmp"), PictureFormat::Bmp);
    EXPECT_EQ(PictureFormatOf("c.gif"), PictureFormat::None);
    EXPECT_EQ(PictureFormatOf("d.jpeg"), PictureFormat::None);
    // Shorter than an ending with its dot, so a comparison from the end of the name has too little
    // text to work on.
    EXPECT_EQ(PictureFormatOf("ng"), PictureFormat::None);
}

TEST(CentredTopLeft, CentresEvenAPictureLargerThanTheWindow)
{
    // 100 + (800 - 400) / 2 = 300 and 50 + (600 - 300) / 2 = 200.
    EXPECT_EQ(CentredTopLeft(QRect(100, 50, 800, 600), QSize(400, 300)), QPoint(300, 200));
    // (300 - 501) / 2 is -100 because integer division drops the fraction towards zero; rounding
    // down would give -101.
    EXPECT_EQ(CentredTopLeft(QRect(0, 0, 300, 200), QSize(501, 401)), QPoint(-100, -100));
}

TEST(FrameOnScreen, KeepsAWholeFrameAndBringsTheRestWholeOntoOneScreen)
{
    // Two screens side by side, the right one taller, each with a panel.
    const std::vector<QRect> screens { QRect(0, 0, 1280, 770), QRect(1280, 0, 1920, 1050) };
    // The working value is an index into screens, or -1 for none, and counts only when the frame
    // touches no screen. Otherwise the screen showing most of the frame wins: from x = 1000, 280
    // columns lie on the first and 746 on the second. The frame moves no further than needed, so a
    // bottom at 825 on a screen 770 high gives y = 770 - 745 = 25. A side longer than the screen
    // is cut to the screen's.
    const struct {
        const char* what;
        QRect frame;
        int working;
        QRect placed;
    } cases[] = {
        { "whole on the first screen", QRect(100, 20, 1026, 745), 0, QRect(100, 20, 1026, 745) },
        { "whole on the second screen", QRect(1300, 200, 1026, 745), 0, QRect(1300, 200, 1026, 745) },
        { "its bottom below the edge", QRect(100, 80, 1026, 745), 1, QRect(100, 25, 1026, 745) },
        { "across both, mostly on the second", QRect(1000, 100, 1026, 745), 0, QRect(1280, 100, 1026, 745) },
        { "above and left of the first", QRect(-50, -30, 1026, 745), 1, QRect(0, 0, 1026, 745) },
        { "taller than the first", QRect(200, 10, 1026, 900), 1, QRect(200, 0, 1026, 770) },
        { "larger than the second both ways", QRect(1500, 50, 2000, 1200), 0, QRect(1280, 0, 1920, 1050) },
        { "off every screen: the working one", QRect(5000, 3000, 1026, 745), 1,
            QRect(3200 - 1026, 1050 - 745, 1026, 745) },
        { "off every screen, none working: the first", QRect(-3000, 100, 1026, 745), -1,
            QRect(0, 25, 1026, 745) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameOnScreen(c.frame, screens, c.working), c.placed) << c.what;
    EXPECT_EQ(FrameOnScreen(QRect(5, 5, 10, 10), {}, -1), QRect(5, 5, 10, 10)) << "no screen";
}

TEST(IconPositions, LinesIconsUpAlongTheBottomAndWrapUpwards)
{
    const QSize icon(160, 30);
    EXPECT_TRUE(IconPositions(QSize(400, 300), {}).empty());
    // Two icons take 320 of the 400 across; a third would need 480, so it starts a new row at 270
    // - 30 = 240.
    EXPECT_EQ(IconPositions(QSize(400, 300), { icon, icon, icon }),
        (std::vector<QPoint> { { 0, 270 }, { 160, 270 }, { 0, 240 } }));
    // A row is as tall as its tallest icon; an icon wider than the area still
    // gets a row of its own.
    EXPECT_EQ(IconPositions(QSize(300, 300), { QSize(100, 40), QSize(100, 20), QSize(500, 30) }),
        (std::vector<QPoint> { { 0, 260 }, { 100, 280 }, { 0, 230 } }));
}

} // namespace
} // namespace kv
