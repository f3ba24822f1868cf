// The annotation objects and their sounds in an exported movie. Both movie
// drivers hand the project's objects to the movie through these passes, after
// the recorded frames and the timeline markers:
//
//   MarkFirstUses        which object carries each shared picture or sound
//   PrepareEventSounds   one MP3 event sound per sound file
//   AddAnnotationObjects every object through its own AddToMovie
//   (the pointer track, export/pointer_track.h)
//   AddStreamingSounds   the sound track, one block per frame
//
// Every pass walks the project's objects from the bottom of the drawing order
// to the top, so that objects drawn above others get higher depths.
//
// Sound files become MP3 files beside them (export/sound_preparation.h). An
// MP3 made earlier is used again while it is newer than its sound file and of
// the export's sound quality; an MP3 that an object of the project names is
// the user's own and is never written over.
//
// Runs on the export's worker thread, on the export's copy of the project.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class glimpser;
class SSoundA;
struct SwfExportState;

// Sets the defines-picture flag of the earliest-starting picture of each
// picture file, and the defines-sound flag of the earliest-starting event
// sound object of each sound file (ties: the one nearest the bottom). Only
// objects that AddAnnotationObjects adds take part, so the definition always
// lands in the movie.
void MarkFirstUses(SwfExportState& s, glimpser& project);

// Makes the MP3 of every event-sound object's file (once per file name) and
// its HFSound; a file that gives no MP3 leaves its objects out.
void PrepareEventSounds(SwfExportState& s, glimpser& project);

// Prepares the pictures' SWF bitmaps, then adds every visible object: sound
// objects of any scene with their event sound, other kinds when they belong
// to the movie's scene, moved to start no earlier than the movie. The depth
// counter advances by what each object takes. One progress step per object.
void AddAnnotationObjects(SwfExportState& s, glimpser& project);

// Adds each visible streaming sound object as the movie's sound stream: the
// block of each 100 ms of sound in successive frames from the frame of the
// object's start.
void AddStreamingSounds(SwfExportState& s, glimpser& project);

// The sound object's MP3 bytes for the movie, made or reused at the
// project's sound quality, with its rate, size, channel and sample fields
// filled in. Empty when there is no usable MP3.
std::vector<uint8_t> PrepareSoundMp3(SwfExportState& s, glimpser& project, SSoundA& sound);

} // namespace kv
