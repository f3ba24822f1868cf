/*
 * Writes a recorded project as an AVI movie. ExportAvi clones the project, settles the sizes,
 * plans ten frames a second, paints the recorded frames through a MovieFrameComposer and gives
 * each composed picture to the AviWriter, followed by the sound for that tenth of a second. A
 * sound that cannot be loaded does not stop the export: LoadMovieAudio explains why, and the text
 * ends up in the result's notice. Errors from the composer's setup or the writer end it as Failed,
 * and a cancel seen between frames ends it as Cancelled.
 */
#include "export/avi/export_avi.h"

#include "core/document/glimpser.h"
#include "core/sound/pcm_sound.h"
#include "core/sound/wave_reader.h"
#include "core/util/swf_callback.h"
#include "export/avi/movie_frame_composer.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/app_services.h"
#include "platform/av/avi_writer.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// The narration: the first visible streaming sound object in list order.
const SSoundA* FindAviSoundObject(glimpser& project)
{
    ProjectObjects* objects = projectObjectsOf(project);
    if (!objects)
        return nullptr;
    // The first match wins, so further streaming sounds do not reach the movie.
    for (const auto& s : objects->Shapes().objects)
        if (s->type == SHAP_SOUND && s->visible && s->streaming == 1)
            if (const auto* sound = dynamic_cast<const SSoundA*>(s.get()))
                return sound;
    return nullptr;
}

// The sound's samples as the movie plays them: silence before a sound that
// starts after the movie, the part before the movie's start cut off. A sound
// whose format the movie cannot carry is left out, and leftOut says so,
// naming the sound and its format.
struct MovieAudio {
    AviAudioFormat format;
    // Whole sample frames only, in the layout that format describes.
    std::vector<uint8_t> samples;
};

// The sound objects the user placed (not the generated click and key sounds).
int CountPlacedSounds(glimpser& project)
{
    ProjectObjects* objects = projectObjectsOf(project);
    if (!objects)
        return 0;
    return int(
        std::count_if(objects->Shapes().objects.begin(), objects->Shapes().objects.end(), [](const auto& s) {
            // Visibility and streaming are not looked at here, so a hidden sound or one without
            // the streaming mark still counts and brings up the notice.
            const auto* sound = s->type == SHAP_SOUND ? dynamic_cast<const SSoundA*>(s.get()) : nullptr;
            return sound && !sound->generated && sound->role != SOUND_ROLE_CLICK
                && sound->role != SOUND_ROLE_KEY;
        }));
}

std::string HowToMarkASound()
{
    return Translated("Only a sound marked \"Synchronized Streaming Sound\" goes into the movie: select the "
                      "sound, choose Properties (Ctrl+P) and tick that box.");
}

// Finds the sound, reads it, checks its format and then shifts it to the movie's start. No value
// with leftOut untouched means the project has no placed sound to speak of; in the other cases
// without a value, leftOut holds the reason for the user.
std::optional<MovieAudio> LoadMovieAudio(glimpser& project, std::string& leftOut)
{
    const SSoundA* sound = FindAviSoundObject(project);
    if (!sound || sound->fileName.empty()) {
        // Sound was asked for: a project with sounds learns why none came.
        if (const int placed = CountPlacedSounds(project); placed > 0)
            leftOut
                = Translated("The movie was written without sound: none of the project's sounds is marked "
                             "\"Synchronized Streaming Sound\".")
                + "\n" + HowToMarkASound();
        return std::nullopt;
    }
    // The sound's file name is taken relative to the project's folder.
    WaveReader reader(std::filesystem::path(project.folder) / sound->fileName);
    PcmSound pcm;
    std::string why;
    // A file that reads well but holds no samples is treated as unreadable too; why may then be
    // empty, and the message goes without its last part.
    if (!ReadPcmSound(reader, kMaxWaveFileBytes, pcm, why) || pcm.bytes.empty()) {
        leftOut = Translated("The movie was written without sound: its streaming sound could not be read:")
            + "\n" + ShownName(sound->fileName) + (why.empty() ? "" : ": " + why);
        return std::nullopt;
    }
    // The check uses the values of the samples as read, while the message shows the channels and
    // bits of the file itself.
    if (!WavFormatFitsMovie(pcm.channels, pcm.samplesPerSec)) {
        leftOut = Translated("The movie was written without its sound, whose format it cannot carry:") + "\n"
            + ShownName(sound->fileName) + " (" + std::to_string(reader.format().channels) + " × "
            + std::to_string(reader.format().bitsPerSample) + " bits, " + std::to_string(pcm.samplesPerSec)
            + " Hz)\n" + Translated("A movie takes sound of 1000 to 200000 Hz.");
        return std::nullopt;
    }
    MovieAudio audio;
    audio.format = { pcm.samplesPerSec, pcm.channels, pcm.bitsPerSample };
    const std::vector<uint8_t>& data = pcm.bytes;
    const size_t block = size_t(pcm.FrameBytes());
    // Widened before subtracting so that the result can be negative: above 0 the sound starts
    // after the movie, below 0 before it.
    const int64_t offsetMs = int64_t(sound->startTime) - int64_t(project.start_time);
    // The division gives whole sample frames before they are turned into bytes, so the cut cannot
    // fall inside one: 250 ms at 22050 Hz with 4-byte frames is 5512 frames, or 22048 bytes.
    const size_t offsetBytes = size_t(std::abs(offsetMs)) * size_t(pcm.samplesPerSec) / 1000 * block;
    if (offsetMs >= 0) {
        // Samples of 8 bits are unsigned with silence in the middle, at 0x80; wider ones are
        // signed and silent at 0.
        audio.samples.assign(offsetBytes, pcm.bitsPerSample == 8 ? 0x80 : 0);
        audio.samples.insert(audio.samples.end(), data.begin(), data.end());
    } else if (offsetBytes < data.size()) {
        // A sound that is over before the movie starts leaves samples empty, yet the audio is
        // still returned, so the writer is opened with a sound format.
        audio.samples.assign(data.begin() + std::ptrdiff_t(offsetBytes), data.end());
    }
    // Drops an incomplete sample frame at the end: with 4-byte frames, 10 bytes become 8.
    audio.samples.resize(audio.samples.size() - audio.samples.size() % block);
    return audio;
}

ExportResult failed(std::string error)
{
    return { ExportStatus::Failed, std::move(error) };
}

} // namespace

int ClampAviQuality(int percent)
{
    // 150 gives 100 and -5 gives 0.
    return std::clamp(percent, 0, 100);
}

ExportResult ExportAvi(const glimpser& original, const AviExportOptions& options, swf_callback* progress)
{
    // The export works on its own copy, which can be passed to helpers that take a non-const
    // project while the caller's stays untouched.
    std::unique_ptr<glimpser> copy = original.clone();
    if (!copy)
        return failed("Out of memory.");
    glimpser& project = *copy;
    // video is the size of the movie's frames, source the part of each picture handed to the
    // writer; they differ when the capture has to be scaled down. Both are checked before an
    // output file is opened.
    const Size video = FittedAviSize(project.capture_rect.size(), options.compressor);
    const Size source = AviSourceSize(project.capture_rect.size(), options.compressor);
    if (video.cx <= 0 || video.cy <= 0 || source.cx <= 0 || source.cy <= 0)
        return failed("The video compressor accepts no frame size for this movie.");
    MovieFrameComposer composer(project, options.exportCursor);
    if (!composer.ok())
        return failed("The movie's pictures could not be made.");

    std::vector<uint32_t> times;
    // Position i here is position i in project.frames; the frame counts in the steps rely on that.
    for (const auto& f : project.frames)
        times.push_back(f->time);
    const std::vector<AviFrameStep> steps = AviFrameLoop(times, project.start_time, project.end_time);
    // Progress counts recorded frames, not video frames, so it can stand still over several video
    // frames or jump within one.
    if (progress)
        progress->SetRange(int(times.size()));

    std::optional<MovieAudio> audio;
    std::string soundLeftOut;
    // Loaded before the writer is opened, because open() has to be told the sound format.
    if (options.exportSound)
        audio = LoadMovieAudio(project, soundLeftOut);

    AviWriter writer;
    AviVideoSettings settings;
    settings.encoder = options.compressor.encoder;
    settings.size = video;
    settings.quality = ClampAviQuality(options.quality);
    if (!writer.open(options.outputPath, settings,
            audio ? std::optional<AviAudioFormat>(audio->format) : std::nullopt))
        return failed(writer.error());

    // Bytes in one sample frame: 16-bit stereo gives 2 * 2 = 4. The 1 is a filler, since the sound
    // steps below run only with audio.
    const size_t audioBlock
        = audio ? size_t(audio->format.channels) * size_t(audio->format.bitsPerSample / 8) : size_t(1);
    size_t audioWritten = 0;
    size_t painted = 0;
    int unreadableFrames = 0; // with a block that did not decode: the picture before shows
    for (size_t i = 0; i < steps.size(); ++i) {
        // Asked once per video frame, before its painting begins.
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        // Catches up with the plan, each recorded frame once and in order. Frames that fall
        // between two video frames are painted as well, because the picture builds up from the
        // first one: going from 1 to 4 paints the frames at 1, 2 and 3.
        while (painted < steps[i].framesPainted) {
            // A damaged frame is counted and the export goes on; the count becomes a notice at the
            // end.
            if (!composer.PaintRecordedFrame(*project.frames[painted]))
                ++unreadableFrames;
            ++painted;
            if (progress)
                progress->SetPos(int(painted));
        }
        const Dib& frame = composer.Compose(steps[i].time);
        // Dib rows are bottom-up: hand the top row and a negative stride. The
        // part beyond the source size is left out.
        if (!writer.writeFrame(frame.scanLine(0), source.cx, source.cy, -frame.stride()))
            return failed(writer.error());
        if (audio) {
            // The sound up to the end of this frame, interleaved with the video.
            const size_t upTo = std::min(audio->samples.size(),
                size_t((i + 1) * size_t(audio->format.samplesPerSec) / 10) * audioBlock);
            // upTo is worked out from the start each time, so rounding does not add up: at 11025
            // Hz the first frame ends at sample 1102 and the second at 2205. Once the sound has
            // run out, upTo stays at its size and nothing more is written.
            if (upTo > audioWritten) {
                if (!writer.writeAudio(std::span(audio->samples).subspan(audioWritten, upTo - audioWritten)))
                    return failed(writer.error());
                audioWritten = upTo;
            }
        }
    }
    // A sound longer than the pictures is not cut: the rest follows the last frame in one piece.
    if (audio && audioWritten < audio->samples.size()
        && !writer.writeAudio(std::span(audio->samples).subspan(audioWritten)))
        return failed(writer.error());
    // The last chance to cancel; after this the file is completed.
    if (ProgressCancelled(progress))
        return { ExportStatus::Cancelled, {} };
    // Completing the file can fail as well, so success is reported only after it.
    if (!writer.finish())
        return failed(writer.error());
    // Reached only on success; the failed and cancelled returns above leave without calling
    // Done().
    if (progress)
        progress->Done();
    ExportResult written;
    if (unreadableFrames > 0)
        written.notice = damaged_file_text({}, unreadableFrames);
    // Both notices can apply; the one on damaged pictures comes first, with a blank line between
    // them.
    if (!soundLeftOut.empty())
        written.notice += (written.notice.empty() ? "" : "\n\n") + soundLeftOut;
    return written;
}

} // namespace kv
