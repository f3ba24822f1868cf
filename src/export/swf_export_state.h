// What an SWF movie driver keeps while it builds one movie, and the steps the
// two drivers (bitmap blocks, screen video) share: frame 0, the timeline
// markers, the passes that add the objects, the pointer and the sounds, and
// writing the file.
//
// Runs on the export's worker thread; one movie is built at a time.
#pragma once

#include "core/util/movie_frame.h"
#include "core/util/swf_callback.h"
#include "export/export_swf_bitmaps.h"
#include "export/occlusion_tracker.h"
#include "platform/file_result.h"
#include "platform/geom.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_object.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class HFObject;
class HFSound;
class Mp3CacheRecord;
class glimpser;
class swf_callback;

struct SwfExportState {
    HFStage stage;
    OcclusionTracker tracker;
    // Every high-level object the driver made (blocks, pointer pictures,
    // sounds); they live until the file is written.
    std::vector<std::unique_ptr<HFObject>> owned;
    int32_t firstDepth = 0;
    int32_t nextDepth = 0; // the depth counter
    int32_t depthLimit = 65000;
    std::map<int32_t, HFObject*> shown; // the blocks on stage by depth
    uint32_t frameOffset = 0;
    double timeScale = 1.0;
    Point origin; // the canvas rectangle's top left, screen pixels
    uint32_t start = 0; // the movie's start time, ms
    int progressCounter = 0;
    int64_t lastBlockFrame = -1;
    // Recorded frames with a block that does not unpack: the picture before
    // shows in its place, and the end notice says how many there are.
    int damagedFrames = 0;
    bool playbar = false;
    HFActionStop stopAction;
    // The event sound of each sound file name, while the objects are added.
    std::map<std::string, HFSound*> eventSounds;
    swf_callback* progress = nullptr;
    // Where the MP3 files this export wrote are listed; may be null.
    Mp3CacheRecord* createdMp3 = nullptr;
    // The sounds left out of the movie, each once, with the reason: the end
    // notice names them.
    std::vector<std::pair<std::string, std::string>> soundsLeftOut;

    void LeaveOutSound(const std::string& fileName, const std::string& why);

    uint32_t FrameOf(uint32_t time) const { return TimeToFrame(time, start, timeScale, frameOffset); }
    // Sets the progress position to the counter and advances the counter.
    void Step();
};

// Stage size, rate and version, time scale, origin and start; frame 0 with
// the background, the stage script and the play bar; the frame offset and
// the first free depth that the bar leaves.
void BeginMovie(SwfExportState& s, glimpser& project, const SwfBitmapsOptions& options);

// Everything after the recorded frames: stop flags and timeline markers, the
// annotation objects with their sounds, the pointer track, the streaming
// sounds and the loading screen (export/loading_screen.h), in that order.
void AddMovieContents(SwfExportState& s, glimpser& project);

// Writes the stage to output, compressed when asked (through a scratch file
// beside it).
FileResult WriteStage(
    HFStage& stage, const std::filesystem::path& output, bool compress, swf_callback* progress = nullptr);

// One movie export from start to end, the recorded frames left to the
// driver: checks that output can be created, sets the progress range, begins
// the movie, runs `addRecorded` (which may leave early on a cancel), adds the
// movie's contents, splits the movie (`splitMode` as HFStage takes it) and
// writes it. A cancel, a failure and running out of memory come back in the
// result; a written movie's notice names the damaged frames the driver
// counted (damaged_file_text) and the sounds left out, each with its reason.
ExportResult RunSwfExport(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options, int splitMode, const std::function<void(SwfExportState&)>& addRecorded);

} // namespace kv
