/*
 * Works out layout, titles and looks for the main window from the arguments it is given, and keeps
 * no state between calls. The functions do not depend on each other; only the window title also
 * draws on outside services, for translation and for the shown form of names.
 */
#include "shell/frame_rules.h"

#include "core/util/fill_text.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <cctype>

namespace kv {

// The steps meet without a jump: 560 - 320 is again 240. A width of 600 gives 280.
int StatusTabWidth(int width)
{
    if (width <= 240)
        return width;
    if (width <= 560)
        return 240;
    return width - 320;
}

MessageBoxLook MainMessageBoxLook(unsigned style)
{
    // The bits are merged, not replaced: 0x10 | 0x30 is 0x30, so a style that asks for the hand or
    // the question icon shows the exclamation icon as well.
    if ((style & MB_ICONINFORMATION) == 0)
        style |= MB_ICONEXCLAMATION;
    MessageBoxLook look;
    switch (style & 0xF0) {
    case MB_ICONHAND:
        look.icon = BoxIcon::Stop;
        break;
    case MB_ICONQUESTION:
        look.icon = BoxIcon::Question;
        break;
    case MB_ICONINFORMATION:
        look.icon = BoxIcon::Information;
        break;
    default:
        look.icon = BoxIcon::Exclamation;
        break;
    }
    switch (style & 0x0F) {
    case MB_OKCANCEL:
        look.buttons = BoxButtons::OkCancel;
        break;
    case MB_YESNOCANCEL:
        look.buttons = BoxButtons::YesNoCancel;
        break;
    case 0x4:
        look.buttons = BoxButtons::YesNo;
        break;
    case 0x5:
        look.buttons = BoxButtons::RetryCancel;
        break;
    default:
        look.buttons = BoxButtons::Ok;
        break;
    }
    return look;
}

// With longest 3, "abcdefg" becomes "abc", "def" and "g" with a zero-width space between them. A
// longest of 0 or less adds none.
std::string WithLineBreakChances(std::string_view text, int longest)
{
    static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
    std::string out;
    out.reserve(text.size());
    int run = 0; // characters since the last chance to break
    for (const char c : text) {
        // UTF-8 continuation bytes are copied without being counted, so run counts characters and
        // a space can only go in front of a character's first byte.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) { // inside a character
            out += c;
            continue;
        }
        const bool breaks = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '-';
        if (!breaks && longest > 0 && run >= longest) {
            out += kZeroWidthSpace;
            run = 0;
        }
        out += c;
        run = breaks ? 0 : run + 1;
    }
    return out;
}

// Asking twice for the mark does not double it, and an empty title that gets it becomes "*".
std::string WithModifiedMark(std::string_view title, bool on)
{
    std::string result(title);
    const bool marked = !result.empty() && result.back() == '*';
    if (on && !marked)
        result += '*';
    else if (!on && marked)
        result.pop_back();
    return result;
}

std::string ComposeFrameTitle(const FrameTitleState& state)
{
    // A recording takes precedence: the loading screen and the active project are then ignored.
    if (!state.recording.empty())
        return FillText(Translated("[%s] - Kelvaro"), { ShownName(state.recording) });
    std::string title = state.loadingScreen
        ? FillText(Translated("[%s] - Kelvaro"), { Translated("Loading screen") })
        : Translated("Kelvaro");
    if (!state.activeProject.empty())
        title += " - [" + ShownName(state.activeProject) + "]";
    return title;
}

PictureFormat PictureFormatOf(std::string_view path)
{
    // Without this check the subtraction below would wrap round for a shorter name and substr
    // would throw.
    if (path.size() < 3)
        return PictureFormat::None;
    std::string ending;
    // The dot is not looked at, so "photo.jpeg" ends in "peg" and selects no loader. The cast
    // matters because tolower is undefined for negative values.
    for (char c : path.substr(path.size() - 3))
        ending += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == "tga")
        return PictureFormat::Tga;
    if (ending == "jpg")
        return PictureFormat::Jpeg;
    if (ending == "bmp")
        return PictureFormat::Bmp;
    if (ending == "png")
        return PictureFormat::Png;
    return PictureFormat::None;
}

QPoint CentredTopLeft(const QRect& over, const QSize& size)
{
    return { over.left() + (over.width() - size.width()) / 2,
        over.top() + (over.height() - size.height()) / 2 };
}

QRect FrameOnScreen(const QRect& frame, const std::vector<QRect>& screens, int working)
{
    const QRect* target = nullptr;
    qint64 most = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return frame;
        const QRect common = screen.intersected(frame);
        const qint64 shared = qint64(common.width()) * common.height();
        // Screens apart from the frame share 0 and never become the target. On a tie the earlier
        // screen stays.
        if (shared > most) {
            most = shared;
            target = &screen;
        }
    }
    if (!target && working >= 0 && working < int(screens.size()))
        target = &screens[size_t(working)];
    if (!target && !screens.empty())
        target = &screens.front();
    if (!target)
        return frame;
    // The size is limited first, so that the upper bounds below cannot fall under the lower ones,
    // which std::clamp requires. On a screen from 0 to 1920, a frame 400 wide at 1800 moves to
    // 1520.
    const QSize size(std::min(frame.width(), target->width()), std::min(frame.height(), target->height()));
    const int left
        = std::clamp(frame.left(), target->left(), target->left() + target->width() - size.width());
    const int top = std::clamp(frame.top(), target->top(), target->top() + target->height() - size.height());
    return QRect(QPoint(left, top), size);
}

// In an area of 300 x 200, three icons of 120 x 30 go to (0, 170), (120, 170) and, as 360 exceeds
// 300, (0, 140). With too many rows, positions go above the area's top edge.
std::vector<QPoint> IconPositions(const QSize& area, const std::vector<QSize>& icons)
{
    std::vector<QPoint> positions;
    int x = 0;
    int rowBottom = area.height();
    int rowHeight = 0;
    for (const QSize& icon : icons) {
        // x > 0 keeps an icon wider than the whole area at the start of its row instead of leaving
        // an empty row below it.
        if (x > 0 && x + icon.width() > area.width()) {
            rowBottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        positions.emplace_back(x, rowBottom - icon.height());
        x += icon.width();
        // The tallest icon of a row decides how far up the next row starts.
        rowHeight = std::max(rowHeight, icon.height());
    }
    return positions;
}

} // namespace kv
