// The version number of the project file being read, and the versions at
// which fields of the file and of the records nested in it appear or go.
//
// Reading a project file (or the group library) stores the file's version
// here before any record is read; every nested record tests its version
// gates against it. Writing never consults it: a written file always holds
// every field of the current version.
//
// The value is process-wide: two reads must not run at the same time. It may
// be read from any thread.
#pragma once

#include <cstdint>

namespace kv {

// The version every file is written as. A later version reads like this one.
inline constexpr int32_t kCurrentFileVersion = 20;

// Version gates, named after what appears (FromV: "V >= n") or what is last
// present (UpToV: "V <= n").
inline constexpr int32_t kSampleTextUpToV = 2; // samples carry an ignored short text
inline constexpr int32_t kAuthorFromV = 3; // author, description, cursor style
inline constexpr int32_t kStoredBlocksFromV = 4; // frames carry stored_blocks
inline constexpr int32_t kCanvasFromV = 5; // canvas, background, loading screen, control bar
inline constexpr int32_t kFrameExtrasUpToV = 5; // frames carry a reserved word and an obsolete text
inline constexpr int32_t kActionsFromV = 7; // timeline actions
inline constexpr int32_t kPlaySpeedFromV = 16; // play speed
inline constexpr int32_t kPointerExtrasFromV = 18; // replacement pointers, click and key sounds
inline constexpr int32_t kPreloadFromV = 19; // preload percentage

// The version of the file being read; kCurrentFileVersion until a read sets it.
int32_t archive_version();
void set_archive_version(int32_t version);

// Sets the archive version for its lifetime and puts the previous one back.
class ScopedArchiveVersion {
public:
    explicit ScopedArchiveVersion(int32_t version)
        : m_previous(archive_version())
    {
        set_archive_version(version);
    }
    ~ScopedArchiveVersion() { set_archive_version(m_previous); }
    ScopedArchiveVersion(const ScopedArchiveVersion&) = delete;
    ScopedArchiveVersion& operator=(const ScopedArchiveVersion&) = delete;

private:
    int32_t m_previous;
};

} // namespace kv
