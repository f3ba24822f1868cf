// Sound preparation for the SWF export: a sound file becomes an MP3 file beside
// it, and the MP3's frame headers give the fields that the SWF sound tags need.
// Runs on the export's worker thread; every call blocks until its file is
// written. Failures go to the message log; the fields then keep what they had.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace kv {

// The four fields of a sound object that this preparation fills. The sound
// object of the annotation objects will carry them itself; until it exists,
// callers hold them in this record.
struct SoundMp3Fields {
    int rateCode = 0; // SWF sound rate: 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    int is16Bit = 0;
    int stereo = 0;
    int sampleCount = 0; // sample frames of the MP3 (1152 or 576 per MPEG frame)
};

// The MP3 file named after a sound file, in the same folder: the file name's
// last four characters (the extension with its dot) replaced by ".mp3", or
// ".mp3" appended to a name of four characters or fewer. For a sound file that
// is itself an MP3 this is the sound file's own path.
std::filesystem::path Mp3CachePath(const std::filesystem::path& soundPath);

// The MP3 files that one export wrote. Deleting the caches later deletes only
// these, never a sound file or an MP3 that the user chose. Not thread-safe: one
// export's worker thread fills it, the owner deletes after the thread ended.
class Mp3CacheRecord {
public:
    void Add(const std::filesystem::path& mp3);
    bool Contains(const std::filesystem::path& mp3) const;
    // Deletes every recorded file that still exists and forgets them all.
    void DeleteAll();
    const std::set<std::filesystem::path>& Paths() const { return m_paths; }

private:
    std::set<std::filesystem::path> m_paths;
};

// Encodes the WAVE file to the MP3 path (quality 0 high, 1 low; any other value
// encodes nothing; an 8000 Hz sound is raised to 11025 Hz, the lowest rate an
// MP3 of a movie may have) and fills the fields: first from the WAVE's header, then
// from the MP3 made. With no WAVE file, or when the MP3 path names the WAVE
// file itself (a sound file that is an MP3), nothing is encoded, the MP3 is
// only probed, and the result is false. True when the WAVE file exists and
// encoding was attempted. A written MP3 is added to `created` when given;
// why none was written (the WAVE file refused or not encoded) goes to
// `failure` when given. A sound of more than two channels is encoded mixed
// down to two.
bool EncodeSoundToMp3(SoundMp3Fields& sound, const std::filesystem::path& wavPath,
    const std::filesystem::path& mp3Path, int quality, Mp3CacheRecord* created = nullptr,
    std::string* failure = nullptr);

// Fills the fields from the MP3 file's frames. False, with the fields
// unchanged, when the file cannot be read or does not start (after any ID3v2
// tag) with a valid Layer III frame.
bool ProbeMp3File(const std::filesystem::path& mp3Path, SoundMp3Fields& sound);

// Decodes the MP3 file into a 16-bit PCM WAVE file. Always 1: a failure is
// only logged, and then no WAVE file is written.
int DecodeMp3ToWav(const std::filesystem::path& mp3Path, const std::filesystem::path& wavPath);

} // namespace kv
