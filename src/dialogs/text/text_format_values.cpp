/*
 * Converts between what the formatting bar shows and what a font or text object stores.
 * FontFromChoices builds on FontHeightForSize, and SizeIndexForHeight uses the same truncating
 * formula, so at 96 dpi each listed size finds its own entry again.
 */
#include "dialogs/text/text_format_values.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

int FontHeightForSize(int size, int dpi)
{
    // Multiplied before dividing to keep the fraction until the end: 9 at 96 dpi gives -13. A
    // negative lfHeight asks for character height, not cell height.
    return size * -144 / dpi;
}

int SizeIndexForHeight(int lfHeight, int dpi)
{
    const int height = std::abs(lfHeight);
    for (size_t k = 0; k < kFontSizes.size(); ++k)
        if (height < kFontSizes[k] * 144 / dpi)
            return k == 0 ? 0 : int(k) - 1;
    return int(kFontSizes.size()) - 1;
}

FontChoices ChoicesOf(const LogFont& font)
{
    // A weight of 500 already shows as bold, and FontFromChoices then makes it 700.
    return { font.lfWeight > 400, font.lfItalic != 0, font.lfUnderline != 0 };
}

LogFont FontFromChoices(const LogFont& face, int sizeIndex, const FontChoices& choices, int dpi)
{
    LogFont font = face;
    font.lfWeight = choices.bold ? 700 : 400;
    font.lfItalic = choices.italic ? 1 : 0;
    font.lfUnderline = choices.underline ? 1 : 0;
    font.lfWidth = 0;
    font.lfHeight
        = FontHeightForSize(kFontSizes[size_t(std::clamp(sizeIndex, 0, int(kFontSizes.size()) - 1))], dpi);
    return font;
}

LogFont FaceListFont(std::string_view faceName)
{
    LogFont font;
    font.lfHeight = 16;
    font.lfWeight = 400;
    font.lfOutPrecision = 3; // as the system enumerates outline faces
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    // Where two foundries make a face the list tells them apart as
    // "Face [Foundry]"; the font itself is named by the face alone.
    if (faceName.size() > 3 && faceName.back() == ']') {
        // The last bracket counts, so "A [b] [c]" names "A [b]".
        const size_t open = faceName.rfind(" [");
        if (open != std::string_view::npos && open > 0)
            faceName = faceName.substr(0, open);
    }
    font.setFaceName(faceName);
    return font;
}

std::string EditTextOf(std::string_view objectText)
{
    std::string out;
    for (size_t i = 0; i < objectText.size(); ++i)
        if (!(objectText[i] == '\r' && i + 1 < objectText.size() && objectText[i + 1] == '\n'))
            out += objectText[i];
    return out;
}

std::string ObjectTextOf(std::string_view editText)
{
    std::string out;
    for (char c : editText) {
        // Expects line feeds alone; a pair passed in would gain a second carriage return.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

int AlignButtonOf(int align)
{
    return align == 0 ? kAlignLeftButton : align == 1 ? kAlignMiddleButton : kAlignRightButton;
}

int AlignOfButton(int button)
{
    return button == kAlignLeftButton ? 0 : button == kAlignMiddleButton ? 1 : 2;
}

int ClampNoteKind(int kind)
{
    return std::clamp(kind, 0, 1);
}

} // namespace kv
