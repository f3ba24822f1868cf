/*
 * Keeps the translations in one vector and answers look-ups by scanning it, adding texts it does
 * not find. Loading fills the vector, the editor changes entries by index, and freeing writes them
 * back if the conditions are met. Public methods take m_lock themselves and the mutex is not
 * recursive, so code that holds it must not call them; isKnownLocked exists for that case.
 * Deleting only clears a flag, so indexes stay valid until the next load or free.
 */
#include "shell/translation/translation_table.h"

#include "core/util/msglog.h"
#include "platform/atomic_file.h"

#include <fstream>

namespace kv {

bool TranslationTable::LoadTranslationFile(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    bool readable = ReadWholeFile(file, bytes).ok;
    std::error_code ec;
    // Only a missing file is created. Opening an existing but unreadable one for writing would
    // empty it. All file access here comes before the lock, so look-ups on other threads do not
    // wait for the disk.
    if (!readable && !std::filesystem::exists(file, ec)) {
        // A first run: start an empty file for the translator to fill.
        std::filesystem::create_directories(file.parent_path(), ec);
        readable = bool(std::ofstream(file, std::ios::binary));
    }

    std::lock_guard guard(m_lock);
    m_collect = true;
    m_entries.clear();
    if (!readable) {
        msglog_add("The translation file %s could not be read or created", file.string().c_str());
        m_hasTable = false;
        return false;
    }
    ParsedTranslations parsed = ParseTranslationFile(bytes);
    if (parsed.skipped != 0)
        msglog_add("%zu damaged entries of the translation file were left out", parsed.skipped);
    m_entries.reserve(parsed.pairs.size());
    // Loaded entries start as present but unused; the first look-up of their source text sets the
    // used flag.
    for (TranslationPair& p : parsed.pairs)
        m_entries.push_back({ true, false, std::move(p.source), std::move(p.translation) });
    m_hasTable = true;
    if (!bytes.empty())
        m_modified = false;
    m_path = file;
    return true;
}

bool TranslationTable::SaveTranslationFile(const std::filesystem::path& file) const
{
    // The pairs are copied under the lock and written after it is released, so look-ups go on
    // during the disk work. Deleted entries are dropped here, so later entries get lower indexes
    // when the file is loaded again.
    std::vector<TranslationPair> pairs;
    {
        std::lock_guard guard(m_lock);
        if (!m_hasTable)
            return false;
        for (const Entry& e : m_entries) {
            if (e.present)
                pairs.push_back({ e.source, e.translation });
        }
    }
    const std::vector<uint8_t> bytes = WriteTranslationFile(pairs);
    return WriteFileAtomically(file, { bytes }).ok;
}

void TranslationTable::FreeTranslationTable()
{
    // An empty path means there is nothing to save. Collected texts alone do not cause a save; the
    // editor must have been opened too.
    std::filesystem::path saveTo;
    {
        std::lock_guard guard(m_lock);
        if (m_hasTable && m_modified && m_editorOpened)
            saveTo = m_path;
    }
    // The lock is released by now because SaveTranslationFile takes it again and would otherwise
    // deadlock. If saving fails, the table is dropped all the same.
    if (!saveTo.empty() && !SaveTranslationFile(saveTo))
        msglog_add("The translation file %s could not be saved", saveTo.string().c_str());
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_hasTable = false;
    m_modified = false;
    m_path.clear();
}

std::string TranslationTable::TranslateText(std::string_view text)
{
    std::lock_guard guard(m_lock);
    if (!m_hasTable || text.empty())
        return std::string(text);
    // The first entry with this source text wins, so later duplicates from the file are not
    // reached. The result is a copy, as the vector may grow or be cleared once the lock is
    // released.
    for (Entry& e : m_entries) {
        // Deleted entries still answer until the table is freed.
        if (e.source == text) {
            e.used = true;
            return e.translation.empty() ? e.source : e.translation;
        }
    }
    // A text that already is some entry's translation is not a new source
    // text: re-translated windows would otherwise fill the table. A text too
    // long for the file is not collected either.
    if (m_collect && text.size() <= kMaxTranslationTextBytes && !isKnownLocked(text)) {
        // The text has just been looked up, so its entry starts as used and the editor shows it as
        // Untranslated, not Unused.
        m_modified = true;
        m_entries.push_back({ true, true, std::string(text), std::string() });
    }
    return std::string(text);
}

void TranslationTable::SetTranslationCollectPaused(bool paused)
{
    std::lock_guard guard(m_lock);
    m_collect = !paused;
}

bool TranslationTable::IsKnownTranslation(std::string_view text) const
{
    std::lock_guard guard(m_lock);
    return isKnownLocked(text);
}

// The caller must hold m_lock. Only translations are compared: with the pair "Open" and "Ouvrir",
// "Ouvrir" is known but "Open" is not.
bool TranslationTable::isKnownLocked(std::string_view text) const
{
    if (!m_hasTable || text.empty())
        return true;
    for (const Entry& e : m_entries) {
        if (e.translation == text)
            return true;
    }
    return false;
}

size_t TranslationTable::GetTranslationCount() const
{
    std::lock_guard guard(m_lock);
    // Deleted entries are included, so this is the upper bound for indexes and not the number of
    // rows shown.
    return m_entries.size();
}

bool TranslationTable::IsTranslationIndex(size_t index) const
{
    std::lock_guard guard(m_lock);
    return index < m_entries.size();
}

bool TranslationTable::GetTranslationEntry(size_t index, std::string& source, std::string& translation) const
{
    std::lock_guard guard(m_lock);
    if (index >= m_entries.size() || !m_entries[index].present)
        return false;
    source = m_entries[index].source;
    translation = m_entries[index].translation;
    return true;
}

bool TranslationTable::IsTranslationUsed(size_t index) const
{
    std::lock_guard guard(m_lock);
    return index < m_entries.size() && m_entries[index].used;
}

size_t TranslationTable::GetTranslationLength(size_t index) const
{
    std::lock_guard guard(m_lock);
    // The length is in bytes, and an index out of range gives 0, just like an empty translation.
    return index < m_entries.size() ? m_entries[index].translation.size() : 0;
}

void TranslationTable::SetTranslationText(size_t index, std::string_view text)
{
    std::lock_guard guard(m_lock);
    if (index >= m_entries.size())
        return;
    // Cutting to 1023 bytes now matters for reloading: the parser would leave out the whole pair
    // if the saved translation were longer.
    m_entries[index].translation = FitTranslationText(text);
    m_modified = true;
}

void TranslationTable::DeleteTranslationEntry(size_t index)
{
    std::lock_guard guard(m_lock);
    m_modified = true;
    // Erasing the element would move later entries down and make the editor's stored indexes point
    // to the wrong ones. After deleting entry 2, entry 3 is still entry 3.
    if (index < m_entries.size())
        m_entries[index].present = false;
}

void TranslationTable::SetTranslationEditorOpened()
{
    std::lock_guard guard(m_lock);
    // Nothing sets this back, not even freeing the table, so it holds for the object's whole life.
    m_editorOpened = true;
}

bool TranslationTable::HasTable() const
{
    std::lock_guard guard(m_lock);
    return m_hasTable;
}

bool TranslationTable::IsModified() const
{
    std::lock_guard guard(m_lock);
    return m_modified;
}

std::filesystem::path TranslationTable::TablePath() const
{
    std::lock_guard guard(m_lock);
    return m_path;
}

bool LoadProgramTranslation(TranslationTable& table, const std::filesystem::path& dataFolder,
    const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = dataFolder / "language.res";
    const std::filesystem::path shipped = programFolder / "language.res";
    std::error_code ec;
    // A file already in the data folder is never replaced by the shipped one, so the user's
    // changes are kept. If the copy fails and leaves no file, the load below creates an empty one.
    if (!std::filesystem::exists(file, ec) && std::filesystem::is_regular_file(shipped, ec)) {
        std::filesystem::create_directories(dataFolder, ec);
        std::filesystem::copy_file(shipped, file, ec);
    }
    return table.LoadTranslationFile(file);
}

TranslationTable& translationTable()
{
    // Built on the first call, which C++ guards against several threads. The class has no
    // destructor that saves, so changes are written only if FreeTranslationTable or
    // SaveTranslationFile is called before exit.
    static TranslationTable table;
    return table;
}

} // namespace kv
