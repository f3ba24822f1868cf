#include "objects/text_width.h"

#include "platform/text_codec.h"

#include <string>

namespace kv {

int32_t MeasureTextWidth(std::string_view text, const SwfGlyphAdvances& font, int32_t size)
{
    int64_t width = 0;
    for (size_t offset = 0; offset < text.size();) {
        const size_t length = utf8CharLength(text, offset);
        char32_t code;
        if (length == 1 && uint8_t(text[offset]) >= 0x80) {
            // A byte of legacy text: its Windows-1252 character.
            const std::string legacy = windows1252ToUtf8(text.substr(offset++, 1));
            size_t at = 0;
            code = utf8Next(legacy, at);
        } else
            code = utf8Next(text, offset);
        width += int64_t(font.GlyphAdvance(code)) * size / 20;
    }
    return int32_t(width);
}

} // namespace kv
