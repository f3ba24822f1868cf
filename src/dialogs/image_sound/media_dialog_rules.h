// The image and sound dialogs without their windows: how the picture
// preview is laid out and animated, which picture the image dialog selects
// when it opens, how the sound dialog names a recording and takes a chosen
// sound file into the project folder, and the one-streaming-sound rule.
// GUI thread only, except where a function says otherwise.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv {

// Image preview: the picture fitted into the area keeping its aspect, the
// longer side filling it and the other centred (integer arithmetic).
Rect PreviewPictureRect(const Rect& area, int width, int height);
// The checkerboard behind the picture: 16-pixel squares from the area's
// corner, white where column and row are both even or both odd, light grey
// (0xC8C8C8) elsewhere. Colours 0x00BBGGRR.
uint32_t CheckerColourAt(int x, int y);

// The preview's animation clock: ticks every 100 ms; a picture of several
// frames moves on when its current frame has been shown longer than its
// duration, at most one frame per tick.
class PreviewAnimationClock {
public:
    // A new picture starts its first frame now.
    void Restart(uint32_t nowMs) { m_lastChange = nowMs; }
    // True when the frame should change at this tick (the change is then
    // counted from now).
    bool Tick(uint32_t nowMs, int frameCount, int frameDurationMs);

private:
    uint32_t m_lastChange = 0;
};

// The list entry the image dialog selects for the current file name: the
// first equal without regard to case, else the last item added to the
// project (lastAdded), -1 for an empty list.
int InitialImageSelection(
    const std::vector<std::string>& entries, const std::string& fileName, int lastAdded);

// The sound dialog's recording file: the first "rec<n>.wav" of the folder
// that does not exist, n from 0; n stops at 9998.
std::filesystem::path RecordingPath(const std::filesystem::path& folder);

// Takes a chosen sound file into the project folder and returns the path the
// sound uses: a file outside the folder is copied in under its own name, or
// the first free "<stem>_<n><ext>" when a different file already has that
// name (a file in the folder is never overwritten); an MP3 file is then
// decoded into a WAVE file beside it, named the same way; the decoder
// succeeded when the WAVE file exists afterwards. On failure the path of the
// last step that worked. The files it made (a copy, a decoded WAVE file)
// are added to `made` when given.
std::filesystem::path TakeSoundIntoProject(const std::filesystem::path& chosen,
    const std::filesystem::path& projectFolder,
    const std::function<void(const std::filesystem::path& mp3, const std::filesystem::path& wav)>& decodeMp3,
    std::vector<std::filesystem::path>* made = nullptr);

// Copies the file into the folder without overwriting any file there: under
// its own name, or the first free "<stem>_<n><ext>"; a file of the folder
// that already holds the same bytes under one of those names is used
// instead of a new copy. The copy's path; empty when copying failed.
// `created` (when given) tells whether a new file was made.
std::filesystem::path CopyWithoutOverwriting(
    const std::filesystem::path& source, const std::filesystem::path& folder, bool* created = nullptr);

// The first name "<stem><ext>", "<stem>_1<ext>", ... that no file of the
// folder has, nor any file of the same name with one of the sibling
// extensions.
std::filesystem::path FreeNameFor(const std::filesystem::path& folder, const std::string& stem,
    const std::string& ext, const std::vector<std::string>& siblings = {});

// What Browse of the sound dialog makes of a chosen file (see
// TakeSoundIntoProject): the path the sound then uses, inside the project
// folder; or, with the path empty, the text to show when the file could not
// be copied in or an MP3 file could not be decoded.
struct SoundFileTaken {
    std::filesystem::path path;
    std::string error;
    // The files it made in the project folder (also on failure), which a
    // cancelled dialog takes away again.
    std::vector<std::filesystem::path> made;
};
SoundFileTaken TakeSoundFile(const std::filesystem::path& chosen, const std::filesystem::path& projectFolder,
    const std::function<void(const std::filesystem::path& mp3, const std::filesystem::path& wav)>& decodeMp3);

// The values the sound dialog gives back on OK: the file name cut to its
// name and extension; the recording's name when the recording exists,
// else empty.
struct SoundDialogResult {
    std::string fileName;
    std::string recordingName;
};
SoundDialogResult FinishSoundDialog(const std::string& fileName, const std::filesystem::path& recordingPath);

// The "Synchronized Streaming Sound" box: only one sound of a project may
// stream. Given the box's new state, whether another sound streams and, when
// asked, the user's answer, what the flag becomes and whether the other
// sound loses its flag. ask is called only when a question is due.
struct StreamingDecision {
    int flag = 0;
    bool clearOther = false;
};
StreamingDecision DecideStreaming(
    bool boxChecked, int currentFlag, bool otherStreams, const std::function<bool()>& ask);

} // namespace kv
