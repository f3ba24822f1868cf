// The translation file "language.res": pairs of NUL-terminated strings (the
// source text, then its translation) with no header. An empty translation
// means the source text is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv {

// The longest string the file may hold, in bytes.
inline constexpr size_t kMaxTranslationTextBytes = 1023;

struct TranslationPair {
    std::string source;
    std::string translation;
};

struct ParsedTranslations {
    std::vector<TranslationPair> pairs;
    // Pairs left out because one of their strings was longer than allowed.
    size_t skipped = 0;
};

// The longest start of text that the file can hold, cut between characters.
std::string_view FitTranslationText(std::string_view text);

// Reads the pairs in file order. A source text at the end of the data gets an
// empty translation; a last string without its NUL ends with the data. A pair
// with a string over kMaxTranslationTextBytes, or with an empty source text, is
// left out (the strings around it are still read in step). Texts that are not
// valid UTF-8 are read as Windows-1252; one that grows past the limit in UTF-8
// is cut to fit, so that what is read can be written and read back.
ParsedTranslations ParseTranslationFile(std::span<const uint8_t> bytes);

// The bytes of the file for these pairs, UTF-8, in order.
std::vector<uint8_t> WriteTranslationFile(std::span<const TranslationPair> pairs);

} // namespace kv
