// What the translation editor shows and does, without widgets: its rows (the
// table's present entries sorted by source text), their marks and colours,
// the search over the rows, opening another translation file, and the
// harvest of the texts the command table and the menus show.
#pragma once

#include "shell/translation/translation_table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TranslationRow {
    size_t entry = 0; // the table's entry index
    std::string source;
    std::string translation;
};

// The present entries of the table, sorted by source text in ascending byte
// order (entries of equal text keep their table order).
std::vector<TranslationRow> ListTranslationRows(const TranslationTable& table);

enum class TranslationMark {
    Unused, // not looked up in this run
    Untranslated, // looked up, translation empty
    Translated,
};
TranslationMark MarkOfEntry(const TranslationTable& table, size_t entry);

// The colour (0x00BBGGRR) a row is filled with: red for unused entries, green
// for untranslated ones (bright for the current row, dark for others), else
// the window colour blended with the highlight colour (50 % for the current
// row, 90 % for others).
uint32_t TranslationRowColor(TranslationMark mark, bool current, uint32_t window, uint32_t highlight);

struct TranslationSearch {
    std::string text;
    bool matchCase = false;
    bool down = true;
};

// The first row after (down) or before (up) the start row whose source text
// or translation holds the search text; the start row is the current row,
// or row 0 without one. Down from the last row searches the last row itself;
// up from row 0 searches row 0. Without match case, both sides are compared
// lower-cased. None when no row matches.
std::optional<size_t> FindTranslationRow(
    const std::vector<TranslationRow>& rows, std::optional<size_t> current, const TranslationSearch& search);

// Brings a translation file the user chose into the data folder: the chosen
// file is copied to the data folder under its own name (a different file of
// that name already there is kept as "<name>.bak") and that copy's path is
// returned, to be loaded and saved to. A file already in the data folder is
// returned as it is. Empty, with the reason in error, when the copy fails.
std::filesystem::path ImportTranslationFile(
    const std::filesystem::path& chosen, const std::filesystem::path& dataFolder, std::string& error);

// Looks up every text of the main frame's commands (menu texts and tips),
// menus, submenus and toolbars through the table, so that the texts it does
// not hold yet are collected.
void HarvestCommandTexts(TranslationTable& table);

} // namespace kv
