/*
 * Converts between the raw bytes of a translation file and pairs of strings, without touching the
 * disk. The parser takes two strings per turn from one shared position, checks their raw lengths,
 * then decodes them and cuts them to the limit. The writer is its counterpart and adds a NUL after
 * each string.
 */
#include "shell/translation/translation_file.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kv {

namespace {

// The next string from pos, or nothing at the end of the data.
std::optional<std::string_view> nextString(std::span<const uint8_t> bytes, size_t& pos)
{
    if (pos >= bytes.size())
        return std::nullopt;
    const auto begin = bytes.begin() + std::ptrdiff_t(pos);
    const auto end = std::find(begin, bytes.end(), uint8_t(0));
    const size_t length = size_t(end - begin);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()) + pos, length);
    // Without a final NUL, pos ends at size + 1, which the next call still sees as the end.
    pos += length + 1; // past the NUL, or past the end when there is none
    return text;
}

std::string decode(std::string_view bytes)
{
    std::string text = decodeLegacyText(bytes);
    // Decoding can lengthen a text: 1000 Windows-1252 bytes of two-byte characters become 2000 and
    // are cut to 1022, since 1023 would split a character.
    text.resize(FitTranslationText(text).size());
    return text;
}

} // namespace

std::string_view FitTranslationText(std::string_view text)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + utf8CharLength(text, end);
        if (next > kMaxTranslationTextBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

ParsedTranslations ParseTranslationFile(std::span<const uint8_t> bytes)
{
    ParsedTranslations out;
    size_t pos = 0;
    while (std::optional<std::string_view> source = nextString(bytes, pos)) {
        // The translation is read before the pair is judged, so that a skipped pair uses up both
        // its strings and the next turn starts at a source text.
        const std::string_view translation = nextString(bytes, pos).value_or(std::string_view());
        if (source->empty() || source->size() > kMaxTranslationTextBytes
            || translation.size() > kMaxTranslationTextBytes) {
            ++out.skipped;
            continue;
        }
        out.pairs.push_back({ decode(*source), decode(translation) });
    }
    return out;
}

std::vector<uint8_t> WriteTranslationFile(std::span<const TranslationPair> pairs)
{
    std::vector<uint8_t> out;
    for (const TranslationPair& p : pairs) {
        // The strings must not contain a NUL, as the parser would end them there and pair up all
        // later strings wrongly.
        out.insert(out.end(), p.source.begin(), p.source.end());
        out.push_back(0);
        out.insert(out.end(), p.translation.begin(), p.translation.end());
        out.push_back(0);
    }
    return out;
}

} // namespace kv
