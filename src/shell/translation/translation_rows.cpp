/*
 * Does the translation editor's work on data and files: lists, marks, colours and searches rows,
 * brings in a chosen file and collects the interface texts. The rows are a sorted copy of the
 * table, so a row's position is not its entry number; the stored entry index leads back to the
 * table. Harvesting works through a side effect of TranslateText, which adds texts it does not
 * find.
 */
#include "shell/translation/translation_rows.h"

#include "core/imaging/blend_color.h"
#include "shell/commands/main_frame_commands.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv {

std::vector<TranslationRow> ListTranslationRows(const TranslationTable& table)
{
    std::vector<TranslationRow> rows;
    for (size_t i = 0; table.IsTranslationIndex(i); ++i) {
        TranslationRow row;
        row.entry = i;
        // Deleted entries fail here but still take up an index, so the loop skips them and goes on
        // instead of stopping.
        if (table.GetTranslationEntry(i, row.source, row.translation))
            rows.push_back(std::move(row));
    }
    // std::string compares as unsigned bytes.
    std::stable_sort(rows.begin(), rows.end(),
        [](const TranslationRow& a, const TranslationRow& b) { return a.source < b.source; });
    return rows;
}

TranslationMark MarkOfEntry(const TranslationTable& table, size_t entry)
{
    // Use is tested first, so an entry that has a translation but was not looked up is still
    // Unused.
    if (!table.IsTranslationUsed(entry))
        return TranslationMark::Unused;
    return table.GetTranslationLength(entry) == 0 ? TranslationMark::Untranslated
                                                  : TranslationMark::Translated;
}

uint32_t TranslationRowColor(TranslationMark mark, bool current, uint32_t window, uint32_t highlight)
{
    switch (mark) {
    case TranslationMark::Unused:
        return current ? 0x0000FF : 0x404080;
    case TranslationMark::Untranslated:
        return current ? 0x00FF00 : 0x408040;
    case TranslationMark::Translated:
        break;
    }
    return BlendColor(window, highlight, current ? 50 : 90);
}

namespace {

QString Folded(const std::string& text, bool matchCase)
{
    const QString s = QString::fromStdString(text);
    return matchCase ? s : s.toLower();
}

} // namespace

std::optional<size_t> FindTranslationRow(
    const std::vector<TranslationRow>& rows, std::optional<size_t> current, const TranslationSearch& search)
{
    if (rows.empty())
        return std::nullopt;
    const QString needle = Folded(search.text, search.matchCase);
    // A current row past the end, for instance after the list became shorter, is taken as the last
    // row.
    const size_t start = std::min(current.value_or(0), rows.size() - 1);
    auto matches = [&](size_t i) {
        return Folded(rows[i].source, search.matchCase).contains(needle)
            || Folded(rows[i].translation, search.matchCase).contains(needle);
    };
    if (search.down) {
        // The search does not wrap round. With five rows and row 4 current, only row 4 is tested;
        // with row 1 current, rows 2 to 4 are.
        for (size_t i = start + 1 < rows.size() ? start + 1 : start; i < rows.size(); ++i)
            if (matches(i))
                return i;
    } else {
        // The index is unsigned, so a condition i >= 0 would always hold. The loop instead leaves
        // after testing row 0, before --i can wrap to a huge value.
        for (size_t i = start > 0 ? start - 1 : 0;; --i) {
            if (matches(i))
                return i;
            if (i == 0)
                break;
        }
    }
    return std::nullopt;
}

namespace {

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    // A file that cannot be opened counts as different, so the import keeps a backup of it.
    if (!fa || !fb)
        return false;
    // With both ends given, std::equal also needs equal lengths; a file that is only the beginning
    // of the other does not match.
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
        std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

} // namespace

std::filesystem::path ImportTranslationFile(
    const std::filesystem::path& chosen, const std::filesystem::path& dataFolder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = dataFolder / chosen.filename();
    // This compares the files themselves and not the spelling of the paths, so a file already in
    // the data folder is not backed up or copied onto itself.
    if (fs::equivalent(chosen, target, ec))
        return target;
    if (!fs::is_regular_file(chosen, ec)) {
        error = "The file cannot be read.";
        return {};
    }
    fs::create_directories(dataFolder, ec);
    // An identical file needs no backup. A different language.res becomes language.res.bak,
    // replacing an earlier backup. If the rename fails the import ends here, because the copy
    // below would overwrite the only version.
    if (fs::exists(target, ec) && !SameBytes(chosen, target)) {
        fs::path backup = target;
        backup += ".bak";
        fs::rename(target, backup, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    fs::copy_file(chosen, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    return target;
}

namespace {

void HarvestItems(TranslationTable& table, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        // The result is dropped on purpose: the call is made to collect the title and to mark its
        // entry as used. Without a loaded table it does nothing.
        table.TranslateText(item.title);
        HarvestItems(table, item.items);
    }
}

} // namespace

void HarvestCommandTexts(TranslationTable& table)
{
    // Texts shared by several commands or menus are collected once, since a repeated look-up finds
    // the entry the first one added.
    const CommandTable commands = MainFrameCommandTable();
    for (const CommandInfo& info : commands.Commands()) {
        table.TranslateText(info.text);
        table.TranslateText(CommandTable::TooltipOf(info));
    }
    for (const MenuLayout& menu : MainMenuBarLayout()) {
        table.TranslateText(menu.title);
        HarvestItems(table, menu.items);
    }
    HarvestItems(table, TrayMenuLayout());
    HarvestItems(table, ViewContextMenuLayout());
    for (const ToolbarLayout& bar : MainToolbarLayouts())
        table.TranslateText(bar.title);
}

} // namespace kv
