// The main frame's small decisions, kept free of widgets so they are tested
// on their own: the status bar's split between message and tab strip, the
// look of the program's message box, the modified mark in window titles, the
// loader a picture file name selects, and where the splash window goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kv {

// Width of the window tab strip's pane in a status bar of the given client
// width: all of it up to 240 pixels, 240 up to 560, beyond that everything
// but the 320 pixels of the message pane.
int StatusTabWidth(int width);

// Message box styles: the buttons in the low four bits, the icon in the next four.
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

enum class BoxIcon { Stop, Question, Exclamation, Information };
enum class BoxButtons { Ok, OkCancel, YesNoCancel, YesNo, RetryCancel };

struct MessageBoxLook {
    BoxIcon icon = BoxIcon::Exclamation;
    BoxButtons buttons = BoxButtons::Ok;
};

// The main message box adds the exclamation icon to every style that does not
// ask for the information icon. Unknown button codes show OK.
MessageBoxLook MainMessageBoxLook(unsigned style);

// A message box's text with a chance to break its line (a zero-width space)
// inside every run of more than `longest` characters that offers none, so
// that a long file name wraps in the box instead of running past it. Runs
// break at white space and after "/" and "-" already. UTF-8; a character is
// never split.
std::string WithLineBreakChances(std::string_view text, int longest);

// The title with one trailing "*" (on) or with one trailing "*" taken away (off).
std::string WithModifiedMark(std::string_view title, bool on);

// What the main window's title tells: the project being recorded (armed or
// running), else whether the active project shows its loading screen and
// that project's window title (with its modified mark; empty for none).
struct FrameTitleState {
    std::string recording;
    bool loadingScreen = false;
    std::string activeProject;
};

// The main window's title for that state, translated: "[name] - Kelvaro"
// while a recording is armed or runs; otherwise "Kelvaro" or, in the
// loading screen, "[Loading screen] - Kelvaro", followed by " - [project]"
// for the active project window.
std::string ComposeFrameTitle(const FrameTitleState& state);

enum class PictureFormat { None, Tga, Jpeg, Bmp, Png };
// The loader of a picture file, chosen by the last three characters of its
// name without regard to case; None for any other ending.
PictureFormat PictureFormatOf(std::string_view path);

// Top-left corner that centres a picture of the given size on the rectangle
// (integer halves; a picture larger than the rectangle starts left of or
// above it).
QPoint CentredTopLeft(const QRect& over, const QSize& size);

// Where a window goes so that the user sees all of it: `frame` is its outer
// rectangle (the window manager's frame included), `screens` the rectangles
// of the screens that windows may use (without the desktop's panels), and
// `working` the one the user works on (where the pointer is), or -1. A frame
// that one screen holds whole stays where it is. Otherwise it goes onto the
// screen that holds most of it, or the working one when none holds any of
// it: moved as little as it takes and, where it is larger than that screen,
// made as small as the screen from the screen's left or top edge. No screen:
// the frame as it is.
QRect FrameOnScreen(const QRect& frame, const std::vector<QRect>& screens, int working);

// Where Arrange Minimised Windows puts the minimised windows of a workspace
// of the given size: side by side along its bottom edge from the left, in
// the given order; a window that does not fit beside the others starts a
// row above.
std::vector<QPoint> IconPositions(const QSize& area, const std::vector<QSize>& icons);

} // namespace kv
