// The formatting bar of the text box and note dialogs, without widgets: the
// offered sizes and their font heights, the size shown for a font, the font
// made from the bar's choices, alignment button ids and note kinds.
//
// Sizes convert to heights at the screen's resolution (dots per inch; 96 on
// this system): height = size × (−144) / dpi, cut toward zero, so "12" is a
// font 18 pixels high.
#pragma once

#include "platform/logfont.h"

#include <array>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kScreenDpi = 96;

// The sizes of the size list, in list order.
inline constexpr std::array<int, 16> kFontSizes { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48,
    72 };

// lfHeight for a size of the list.
int FontHeightForSize(int size, int dpi = kScreenDpi);
// The list entry shown for a font height: the entry before the first whose
// height exceeds |lfHeight| (entry 0 when that is the first), the last entry
// when none does.
int SizeIndexForHeight(int lfHeight, int dpi = kScreenDpi);

// What the bar shows of a font.
struct FontChoices {
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
FontChoices ChoicesOf(const LogFont& font);

// The font of the chosen face (its LOGFONT as the face list holds it), size
// entry and toggles: weight 700 or 400, italic and underline 0 or 1, width 0
// and the height of the size.
LogFont FontFromChoices(const LogFont& face, int sizeIndex, const FontChoices& choices, int dpi = kScreenDpi);

// The face list's LOGFONT of a face: height 16, width 0, weight 400. A
// list entry "Face [Foundry]" names the face "Face".
LogFont FaceListFont(std::string_view faceName);

// An object's text (lines ended by carriage return and line feed) as a text
// edit holds it (line feeds alone), and back.
std::string EditTextOf(std::string_view objectText);
std::string ObjectTextOf(std::string_view editText);

// Alignment (0 left, 1 centred, 2 right) and the ids of its buttons while a
// dialog runs (1220, 1221, 1222); any other id or alignment means right.
enum AlignButton : int { kAlignLeftButton = 1220, kAlignMiddleButton = 1221, kAlignRightButton = 1222 };
int AlignButtonOf(int align);
int AlignOfButton(int button);

// The note kinds the dialog offers: 0 straight, 1 rounded; others open as
// the nearest.
int ClampNoteKind(int kind);

} // namespace kv
