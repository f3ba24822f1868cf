// The standard SWF movie driver: a project copy whose recorded blocks went
// through the image pass becomes a movie of bitmap blocks.
//
// Frame 0 holds the background colour, the stage script and, when the
// project has one, the play bar (see export/playbar.h; the frame numbering it
// brings is in swf/swf_playbar_frames.h).
// Every recorded frame's blocks are placed on the movie frame its time maps
// to; blocks that newer ones cover completely are removed again (see
// OcclusionTracker). Stop flags and timeline markers become actions. Then
// come the annotation objects with their sounds (export/objects_in_movie.h),
// the pointer track (export/pointer_track.h) and the streaming sounds.
//
// The movie is written through a temporary file and replaces the output only
// once it is complete: a failed or cancelled export leaves a previous movie
// as it was and no partial file. Runs on the export's worker thread; one
// movie is built at a time in a process (the SWF writer's ids are global).
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Mp3CacheRecord;
class glimpser;
class swf_callback;

enum class ExportStatus { Written, Failed, Cancelled };

struct ExportResult {
    ExportStatus status = ExportStatus::Written;
    std::string error; // why it failed
    int playbarStyle = 0; // the play bar the written movie carries (0 none)
    std::string notice {}; // what the user should know of a written movie (a part left out)

    bool ok() const { return status == ExportStatus::Written; }
};

struct SwfBitmapsOptions {
    bool compress = false; // write the zlib-compressed form
    // Depths are 16-bit in the file and the large-movie split puts its clips
    // at kClipDepth. Each block takes the next depth, so a newer block lies
    // above every older one; when the next depth would reach this limit, the
    // blocks still shown are placed again from the first depth on, in their
    // order, in the same frame (the player shows the frame only when it is
    // complete, so nothing flickers).
    int32_t depthLimit = 65000;
    // The folder of the play-bar movies; empty: the program folder.
    std::filesystem::path playbarFolder {};
    // Where the MP3 files the sound preparation writes are listed; may be null.
    Mp3CacheRecord* createdMp3 = nullptr;
    // False: every block defines a picture of its own, also a repeated one.
    bool reuseRepeatedBlocks = true;
    // Frames in which the image pass emptied a damaged block; the notice of
    // the written movie counts them with those the driver finds.
    int damagedFrames = 0;
};

// Builds and writes the movie. The project is the export's own copy (its
// blocks are referenced until the file is written). Progress: range 2 ×
// frames + pointer samples + objects, a step per recorded frame; polled for
// cancel between frames.
ExportResult ExportSwfBitmaps(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options = {});

} // namespace kv
