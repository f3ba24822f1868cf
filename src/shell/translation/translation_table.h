// The user-interface translation table: maps every text the program shows
// (the English source text) to its translation. Texts looked up that the
// table does not hold yet are collected with an empty translation, so that a
// translator can fill them in with the translation editor.
//
// Entries keep their index for the table's whole life; the editor names rows
// by index. Every function may be called from any thread: one lock guards
// lookups and collection (the capture thread looks up its error messages).
#pragma once

#include "shell/translation/translation_file.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TranslationTable {
public:
    // Loads the table from file. A missing file is created empty; a file
    // that can neither be read nor created leaves no table (texts stay
    // untranslated and nothing is collected) and returns false. Collection
    // is switched on.
    bool LoadTranslationFile(const std::filesystem::path& file);

    // Writes every present entry, in order, replacing the file atomically.
    // False when there is no table or the file cannot be written.
    bool SaveTranslationFile(const std::filesystem::path& file) const;

    // Saves to the file the table was loaded from when it changed and the
    // translation editor was opened in this run; then drops the table.
    void FreeTranslationTable();

    // The translation of text: the entry's translation when it has one, else
    // the text itself. A text the table does not hold is collected (unless
    // collection is paused or the text is already the translation of an
    // entry). Empty texts are returned as they are.
    std::string TranslateText(std::string_view text);
    void TranslateString(std::string& text) { text = TranslateText(text); }

    void SetTranslationCollectPaused(bool paused);

    // True when there is no table, the text is empty, or it is the
    // translation of some entry (deleted ones too).
    bool IsKnownTranslation(std::string_view text) const;

    // For the translation editor.
    size_t GetTranslationCount() const;
    bool IsTranslationIndex(size_t index) const;
    // The present flag; source and translation are filled only when it is set.
    bool GetTranslationEntry(size_t index, std::string& source, std::string& translation) const;
    bool IsTranslationUsed(size_t index) const;
    size_t GetTranslationLength(size_t index) const;
    void SetTranslationText(size_t index, std::string_view text);
    void DeleteTranslationEntry(size_t index);
    void SetTranslationEditorOpened();

    bool HasTable() const;
    bool IsModified() const;
    std::filesystem::path TablePath() const;

private:
    struct Entry {
        bool present = true;
        bool used = false;
        std::string source;
        std::string translation;
    };

    bool isKnownLocked(std::string_view text) const;

    mutable std::mutex m_lock;
    bool m_hasTable = false;
    std::vector<Entry> m_entries;
    std::filesystem::path m_path;
    bool m_modified = false;
    bool m_editorOpened = false;
    bool m_collect = false;
};

// The program's table.
TranslationTable& translationTable();

// Loads the program's table from "language.res" in the data folder, where it
// is saved. When the data folder has none yet, a copy shipped in the
// (read-only) program folder is where it starts from; else it starts empty.
bool LoadProgramTranslation(TranslationTable& table, const std::filesystem::path& dataFolder,
    const std::filesystem::path& programFolder);

} // namespace kv
