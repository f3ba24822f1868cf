/*
 * Reads, updates and writes the list of recently shown movies. One io function serves both
 * directions, so the field order of reading and writing cannot drift apart. AddRecentMovie changes
 * only the list in memory; the caller has to pass it to WriteRecentMovies to keep it.
 */
#include "shell/preview/recent_movies.h"

#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <algorithm>

namespace kv {

namespace {

void io(Archive& ar, SwfMovieRecord& r)
{
    if (ar.isStoring())
        ar.writeString(r.path);
    else
        r.path = ar.readString();
    ar.io(r.width);
    ar.io(r.height);
    ar.io(r.fileSize);
    ar.io(r.quality);
    ar.io(r.length);
}

} // namespace

std::vector<SwfMovieRecord> ReadRecentMovies(const std::filesystem::path& file)
{
    std::vector<SwfMovieRecord> list;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes))
        return list;
    try {
        Archive ar = Archive::forReading(std::span<const uint8_t>(bytes));
        // The count is only an upper limit: a negative one gives an empty list, and one that is
        // too large stops when the bytes run out.
        const int32_t count = ar.readInt32();
        // Every record takes at least 21 bytes: a bad count cannot make us
        // reserve more than the file could hold.
        for (int32_t i = 0; i < count && ar.remaining() >= 21; ++i) {
            SwfMovieRecord r;
            // If this throws, the half-read record is not added and the earlier ones are returned.
            io(ar, r);
            list.push_back(std::move(r));
        }
    } catch (const ArchiveException&) {
    }
    return list;
}

FileResult WriteRecentMovies(const std::filesystem::path& file, const std::vector<SwfMovieRecord>& list)
{
    AtomicFile out(file);
    if (out.failed())
        return out.result();
    try {
        Archive ar = Archive::forWriting(out.stream());
        const size_t count = std::min(list.size(), kMaxRecentMovies);
        ar.writeInt32(int32_t(count));
        for (size_t i = 0; i < count; ++i) {
            // A copy is needed because io takes a record it may change.
            SwfMovieRecord r = list[i];
            io(ar, r);
        }
        // Closed inside the try and before the commit, so an ArchiveException from here also
        // returns without committing.
        ar.close();
    } catch (const ArchiveException& e) {
        return FileResult::failure(ShownName(file.string()) + ": " + e.what());
    }
    return out.commit();
}

size_t AddRecentMovie(std::vector<SwfMovieRecord>& list, const SwfMovieRecord& shown)
{
    auto same = std::find_if(
        list.begin(), list.end(), [&](const SwfMovieRecord& r) { return r.path == shown.path; });
    if (same != list.end()) {
        *same = shown;
        return size_t(same - list.begin());
    }
    // The list may grow past kMaxRecentMovies here; only writing cuts it, dropping records from
    // the end.
    list.insert(list.begin(), shown);
    return 0;
}

} // namespace kv
