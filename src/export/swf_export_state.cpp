/*
 * Runs the steps that SWF exports share, around a callback that adds the recorded picture.
 * RunSwfExport checks the output path, sets up the stage with BeginMovie, calls addRecorded, adds
 * the remaining contents and writes the result. One SwfExportState passes through these steps and
 * carries the stage, the next free depth, the frame offset, the progress counter and the notes for
 * the final notice. Since depths are handed out from that state, the order of the steps also
 * decides what lies above what. Cancelling is polled between steps, and exceptions become a failed
 * result at the end.
 */
#include "export/swf_export_state.h"

#include "core/document/glimpser.h"
#include "core/util/swf_callback.h"
#include "export/loading_screen.h"
#include "export/objects_in_movie.h"
#include "export/playbar.h"
#include "export/pointer_track.h"
#include "export/stage_script.h"
#include "export/swf_compress.h"
#include "export/timeline_actions.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/hf/hf_object.h"
#include "swf/swf_error.h"
#include "swf/swf_movie_split.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"

#include <algorithm>
#include <new>

namespace kv {

namespace {

void AddTimelineMarkers(SwfExportState& s, glimpser& project)
{
    for (uint32_t t : project.stop_flags)
        s.stage.GetFrame(s.FrameOf(t)).AddAction(s.stopAction);
    ProjectObjects* objects = projectObjectsOf(project);
    if (!objects)
        return;
    for (const auto& marker : objects->Markers()) {
        // Marker times are signed. Without the clamp, -5 would turn into a time of over four
        // billion ms; it counts as 0 instead.
        const uint32_t t = uint32_t(std::max<int32_t>(marker->time, 0));
        if (marker->kind == ACTION_EVENTS) {
            AddTimelineActions(*marker, s.stage.GetFrame(s.FrameOf(t)), s.playbar);
        } else if (marker->kind == ACTION_STOPFLAG) {
            s.stage.GetFrame(s.FrameOf(t)).AddAction(s.stopAction);
        }
    }
}

// A new empty file beside target for the uncompressed movie; removed by the
// owner's destructor.
struct ScratchFile {
    std::filesystem::path path;
    explicit ScratchFile(const std::filesystem::path& target)
    {
        if (FileResult r = CreateScratchFileBeside(target, path); !r)
            throw SWFError(r.error);
    }
    ~ScratchFile()
    {
        // The error code overload is used because a destructor must not throw, least of all while
        // another exception is passing.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

} // namespace

void SwfExportState::Step()
{
    // The position is reported before it is raised, so the first step shows 0.
    Report(progress, [&](swf_callback& p) { p.SetPos(progressCounter); });
    ++progressCounter;
}

void SwfExportState::LeaveOutSound(const std::string& fileName, const std::string& why)
{
    // One entry per file name, with the first reason given: a sound that fails in several places
    // is listed once.
    for (const auto& left : soundsLeftOut)
        if (left.first == fileName)
            return;
    soundsLeftOut.emplace_back(fileName, why);
}

void BeginMovie(SwfExportState& s, glimpser& project, const SwfBitmapsOptions& options)
{
    s.stage.rate = 10;
    // CompressSwfBytes refuses movies below version 6, so this number must not drop under that
    // while compression is offered.
    s.stage.version = 7;
    s.timeScale = TimeScaleOf(project.play_speed);
    s.origin = project.canvas_rect.topLeft();
    s.start = project.start_time;
    s.depthLimit = std::min<int32_t>(options.depthLimit, kClipDepth);
    s.createdMp3 = options.createdMp3;

    // Frame 0: the background, the stage script, then the bar, which must
    // come before any definition (it owns character ids 1 to 256).
    HFStageFrame& frame0 = s.stage.GetFrame(0);
    frame0.SetBackgroundColor(project.background_colour.value);
    HFActionStageScript stageScript = StageScriptFor(project, s.timeScale, 0);
    frame0.AddAction(stageScript);
    s.playbar = options.playbarFolder.empty() ? AddPlaybar(s.stage, project)
                                              : AddPlaybar(s.stage, project, options.playbarFolder);
    // The offset depends on the bar, so it can only be set after AddPlaybar. FrameOf and the
    // callbacks rely on it, so nothing may be placed by time before this point.
    s.frameOffset = StageFrameOffset(s.playbar);
    s.firstDepth = s.nextDepth = GetPlaybarFirstFreeId(s.playbar ? project.control_bar_style : 0);
    // Without a bar the stage is exactly the canvas, in twips: 640 pixels give 12800. With one,
    // the size is not touched here.
    if (!s.playbar) {
        s.stage.width = int32_t(int64_t(project.canvas_rect.width()) * 20);
        s.stage.height = int32_t(int64_t(project.canvas_rect.height()) * 20);
    }
}

void AddMovieContents(SwfExportState& s, glimpser& project)
{
    AddTimelineMarkers(s, project);
    MarkFirstUses(s, project);
    PrepareEventSounds(s, project);
    AddAnnotationObjects(s, project);
    // The function returns nothing, so RunSwfExport asks about the cancel again after the call.
    if (ProgressCancelled(s.progress))
        return;
    // The pointer comes after the annotation objects so that its pictures take depths above
    // theirs.
    AddPointerTrack(s, project);
    AddStreamingSounds(s, project);
    AddLoadingScreen(s, project);
}

FileResult WriteStage(
    HFStage& stage, const std::filesystem::path& output, bool compress, swf_callback* progress)
{
    // Steps of their own are not counted: the bar only shows that work goes on.
    const auto doing = [&](const char* text) {
        const std::string format = Translated(text);
        Report(progress, [&](swf_callback& p) {
            p.SetFormat(format.c_str());
            p.SetRange(0);
        });
    };
    doing("Writing the movie");
    if (!compress)
        return stage.WriteMovie(output);
    // The plain movie goes to the scratch file, and the output is written only once compression
    // has succeeded. The scratch file is removed on each way out of this function, failures
    // included.
    ScratchFile scratch(output);
    if (FileResult r = stage.WriteMovie(scratch.path); !r)
        return r;
    doing("Compressing the movie");
    return CompressSwfFile(output, scratch.path);
}

ExportResult RunSwfExport(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options, int splitMode, const std::function<void(SwfExportState&)>& addRecorded)
{
    if (FileResult r = CanCreateFile(output); !r)
        return { ExportStatus::Failed, r.error };
    // The temporaries that killed exports left in the folder go first.
    RemoveStaleTemporariesIn(output.parent_path());
    try {
        const size_t objectCount = project.objects ? project.objects->objectCount() : 0;
        Report(progress, [&](swf_callback& p) {
            // Two steps per recorded frame, one per pointer sample and one per object: 100 frames,
            // 50 samples and 3 objects give a range of 253.
            p.SetRange(int(2 * project.frames.size() + project.track.samples.size() + objectCount));
        });

        SwfExportState s;
        s.progress = progress;
        // Counting goes on from the number the caller passes in, so the notice at the end covers
        // both.
        s.damagedFrames = options.damagedFrames;
        BeginMovie(s, project, options);

        // The recorded picture is added before the other contents so that it can take the lowest
        // free depths.
        addRecorded(s);
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        AddMovieContents(s, project);
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };

        s.stage.SetSplitOptions(splitMode, SplitFrameOffset(s.playbar));
        // The last poll in this function. A cancel seen up to here returns before WriteStage, so
        // no movie is written.
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        if (FileResult r = WriteStage(s.stage, output, options.compress, progress); !r)
            return { ExportStatus::Failed, r.error };
        Report(progress, [](swf_callback& p) { p.Done(); });
        ExportResult written { ExportStatus::Written, {}, s.playbar ? int(project.control_bar_style) : 0 };
        if (s.damagedFrames > 0)
            written.notice = damaged_file_text({}, s.damagedFrames);
        if (!s.soundsLeftOut.empty()) {
            std::string sounds = Translated("These sounds were left out of the movie:");
            for (const auto& [name, why] : s.soundsLeftOut)
                sounds += "\n" + ShownName(name) + ": " + why;
            // A blank line parts the two notices when there are damaged frames too; otherwise the
            // sound list stands alone.
            written.notice += (written.notice.empty() ? "" : "\n\n") + sounds;
        }
        return written;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stay first or the general one
        // would take it and show the library's own text.
        return { ExportStatus::Failed, Translated("Out of memory.") };
    } catch (const std::exception& e) {
        return { ExportStatus::Failed, e.what() };
    }
}

} // namespace kv
