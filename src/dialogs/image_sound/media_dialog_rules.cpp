/*
 * Holds the decisions behind the image and sound dialogs: where a preview is drawn, which entry is
 * selected, which file name is taken and what a dialog hands back. The longest path is that of a
 * chosen sound: TakeSoundFile checks it, TakeSoundIntoProject copies it into the project folder
 * and has an MP3 decoded, and TakeSoundFile then reads success or failure from the path returned.
 * File names are picked by looking at the disk, so a name is free only at the moment of the test.
 */
#include "dialogs/image_sound/media_dialog_rules.h"

#include "core/sound/wave_reader.h"
#include "core/util/free_name.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace kv {

namespace {

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool SameMediaFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // equivalent() also finds one folder behind two spellings or links. It gives false on an
    // error, such as a missing folder, and then the normalised names are compared without regard
    // to case.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    return Lower(a.lexically_normal().string()) == Lower(b.lexically_normal().string());
}

} // namespace

Rect PreviewPictureRect(const Rect& area, int width, int height)
{
    // Keeps the divisions below from a zero divisor and gives an empty rectangle for a picture
    // without size.
    if (width <= 0 || height <= 0)
        return {};
    const int64_t W = area.width(), H = area.height();
    // A wide picture takes the full width and is centred vertically: 400 x 200 in an area of 200 x
    // 150 at 0,0 gets height 200 * 200 / 400 = 100 and top 25. Square and tall pictures take the
    // full height instead. The products are 64-bit so that large sizes do not overflow.
    if (height < width) {
        const int h = int(int64_t(height) * W / width);
        const int top = area.top + int((H - h) / 2);
        return { area.left, top, area.right, top + h };
    }
    const int w = int(int64_t(width) * H / height);
    const int left = area.left + int((W - w) / 2);
    return { left, area.top, left + w, area.bottom };
}

uint32_t CheckerColourAt(int x, int y)
{
    // Squares of 16 pixels: at 20,5 the column is 1 and the row 0, which gives grey; at 20,20 both
    // are 1, which gives white.
    return ((x / 16) % 2) == ((y / 16) % 2) ? 0xFFFFFFu : 0xC8C8C8u;
}

bool PreviewAnimationClock::Tick(uint32_t nowMs, int frameCount, int frameDurationMs)
{
    if (frameCount <= 1)
        return false;
    // The unsigned difference stays right when the millisecond counter wraps round. The test is
    // strict, so a frame of 100 ms changes at 101 ms; a negative duration counts as 0.
    if (!(uint32_t(std::max(frameDurationMs, 0)) < nowMs - m_lastChange))
        return false;
    // Counted from now, not from when the change was due, so a late tick moves one frame on and
    // does not catch up.
    m_lastChange = nowMs;
    return true;
}

int InitialImageSelection(const std::vector<std::string>& entries, const std::string& fileName, int lastAdded)
{
    // Also needed by the clamp below, whose upper bound would be -1 for an empty list.
    if (entries.empty())
        return -1;
    const std::string wanted = Lower(fileName);
    for (size_t i = 0; i < entries.size(); ++i)
        if (Lower(entries[i]) == wanted)
            return int(i);
    // Used only when the name is not in the list. With 3 entries, -1 becomes 0 and 7 becomes 2.
    return std::clamp(lastAdded, 0, int(entries.size()) - 1);
}

std::filesystem::path RecordingPath(const std::filesystem::path& folder)
{
    std::error_code error;
    for (int n = 0; n < 9998; ++n) {
        std::filesystem::path path = folder / ("rec" + std::to_string(n) + ".wav");
        if (!std::filesystem::exists(path, error))
            return path;
    }
    return folder / "rec9998.wav";
}

std::filesystem::path FreeNameFor(const std::filesystem::path& folder, const std::string& stem,
    const std::string& ext, const std::vector<std::string>& siblings)
{
    std::error_code error;
    const std::string free = FirstFreeName(stem, ext, 0, 100000, [&](const std::string& name) {
        if (std::filesystem::exists(folder / name, error))
            return false;
        // The name without its extension, to try each sibling's extension on it: with sibling
        // ".mp3", "a.wav" is refused while "a.mp3" exists.
        const std::string bare = name.substr(0, name.size() - ext.size());
        for (const std::string& sibling : siblings)
            if (std::filesystem::exists(folder / (bare + sibling), error))
                return false;
        return true;
    });
    return folder / (free.empty() ? stem + ext : free);
}

std::filesystem::path CopyWithoutOverwriting(
    const std::filesystem::path& source, const std::filesystem::path& folder, bool* created)
{
    const std::string stem = source.stem().string(), ext = source.extension().string();
    std::vector<uint8_t> bytes;
    // Read in full, as the bytes are compared with those of files already in the folder.
    if (!ReadWholeFile(source, bytes))
        return {};
    std::error_code error;
    // The first name that is free, or that holds the same bytes already.
    const std::string name = FirstFreeName(stem, ext, 0, 100000, [&](const std::string& candidate) {
        if (!std::filesystem::exists(folder / candidate, error))
            return true;
        std::vector<uint8_t> there;
        return ReadWholeFile(folder / candidate, there) && there == bytes;
    });
    if (name.empty())
        return {};
    const std::filesystem::path target = folder / name;
    // A name that exists at this point passed the byte comparison, so the file is reused. created
    // is left untouched, so the caller must set it to false beforehand.
    if (std::filesystem::exists(target, error))
        return target;
    // With copy_options::none the copy fails, and does not overwrite, if the target has appeared
    // since the test.
    if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, error))
        return {};
    if (created)
        *created = true;
    return target;
}

std::filesystem::path TakeSoundIntoProject(const std::filesystem::path& chosen,
    const std::filesystem::path& projectFolder,
    const std::function<void(const std::filesystem::path& mp3, const std::filesystem::path& wav)>& decodeMp3,
    std::vector<std::filesystem::path>* made)
{
    if (chosen.empty())
        return chosen;
    std::filesystem::path path = chosen;
    std::error_code error;
    const bool inPlace = SameMediaFolder(chosen.parent_path(), projectFolder);
    if (!inPlace) {
        bool created = false;
        std::filesystem::path copy = CopyWithoutOverwriting(chosen, projectFolder, &created);
        // A failed copy returns the original path, still outside the project folder; TakeSoundFile
        // recognises the failure by that.
        if (copy.empty())
            return path;
        // A reused file was there before and is not listed as made.
        if (created && made)
            made->push_back(copy);
        path = std::move(copy);
    }
    if (Lower(path.extension().string()) == ".mp3") {
        // The movie's export keeps the MP3 it makes of a WAVE file beside it,
        // under the WAVE file's name: no MP3 of the project folder, the copy
        // taken in included, may be that name, or an export would replace it.
        const std::filesystem::path wav
            = FreeNameFor(path.parent_path(), path.stem().string(), ".wav", { ".mp3" });
        if (decodeMp3) {
            decodeMp3(path, wav);
            // decodeMp3 returns nothing, so the file's existence tells whether it worked.
            // Otherwise path keeps its .mp3 extension, which TakeSoundFile reports as a failed
            // decoding.
            if (std::filesystem::exists(wav, error)) {
                path = wav;
                if (made)
                    made->push_back(wav);
            }
        }
    }
    return path;
}

SoundFileTaken TakeSoundFile(const std::filesystem::path& chosen, const std::filesystem::path& projectFolder,
    const std::function<void(const std::filesystem::path& mp3, const std::filesystem::path& wav)>& decodeMp3)
{
    if (chosen.empty())
        return {};
    // Checked before anything is copied, so a refused sound leaves no file in the project folder.
    // An MP3 can only be judged after decoding.
    if (Lower(chosen.extension().string()) != ".mp3") {
        // A sound that would only give a silent bar is not taken in.
        const WaveReader reader(chosen);
        if (!reader.ok())
            return { {},
                "This sound cannot be used: "
                    + (reader.status() == WaveFileStatus::Read
                            ? ShownName(chosen.filename().string()) + ": " + reader.unreadable()
                            : reader.error())
                    + ".",
                {} };
    }
    std::vector<std::filesystem::path> made;
    const std::filesystem::path path = TakeSoundIntoProject(chosen, projectFolder, decodeMp3, &made);
    // From here on the failures still hand back the files made so far, such as the MP3 copy whose
    // decoding failed.
    if (!SameMediaFolder(path.parent_path(), projectFolder))
        return { {}, "The sound file could not be copied into the project folder.", std::move(made) };
    if (Lower(path.extension().string()) == ".mp3")
        return { {}, "The MP3 file could not be decoded.", std::move(made) };
    return { path, {}, std::move(made) };
}

SoundDialogResult FinishSoundDialog(const std::string& fileName, const std::filesystem::path& recordingPath)
{
    SoundDialogResult result;
    if (!fileName.empty())
        result.fileName = std::filesystem::path(fileName).filename().string();
    std::error_code error;
    // A recording path alone is not enough: the name is passed on only if the file was really
    // written.
    if (!recordingPath.empty() && std::filesystem::exists(recordingPath, error))
        result.recordingName = recordingPath.filename().string();
    return result;
}

StreamingDecision DecideStreaming(
    bool boxChecked, int currentFlag, bool otherStreams, const std::function<bool()>& ask)
{
    // The question is asked only while other sounds stream, and not when this one's streaming is
    // being switched off. Declining keeps the current flag whatever the box says. The second value
    // is true only when the user agreed with the box checked.
    if (!otherStreams)
        return { boxChecked ? 1 : 0, false };
    if (currentFlag == 1 && !boxChecked)
        return { 0, false };
    if (!ask())
        return { currentFlag, false };
    return boxChecked ? StreamingDecision { 1, true } : StreamingDecision { 0, false };
}

} // namespace kv
