// AtomicFile: saves a file the safe way. Writing goes to a new temporary file
// beside the target; commit() flushes and closes it and only then renames it
// over the target. A failed or abandoned save removes the temporary file and
// leaves whatever stood at the target before untouched.
//
// One owner per temporary file; used by one thread at a time.
#pragma once

#include <cstdio>
#include <filesystem>

namespace kv {

class AtomicFile {
public:
    // Creates the temporary file; check isOpen().
    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Discards the temporary file unless commit() succeeded.
    ~AtomicFile();

    bool isOpen() const { return m_file != nullptr; }
    // The temporary file, open for writing in binary mode; null when not open.
    std::FILE* file() const { return m_file; }
    const std::filesystem::path& temporaryPath() const { return m_temporary; }

    // Flushes, syncs and closes the temporary file and renames it over the
    // target. Returns false, removing the temporary file, when any of that
    // fails or when a write to file() failed.
    bool commit();
    // Closes and removes the temporary file.
    void discard();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::FILE* m_file = nullptr;
};

} // namespace kv
