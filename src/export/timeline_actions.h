// Timeline action flags turned into SWF actions, and the check that an export
// can write its output before it builds anything.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>

namespace kv {

class HFStageFrame;
class SAction;

// The frame a timeline "Goto Frame" targets: the event's value (at least 0),
// moved past the play bar's frames when the movie has one.
uint32_t TimelineGotoTarget(int32_t value, bool playbar);

// Appends one DoAction holding the flag's actions, in order: Play, Stop, Get
// URL (text1 URL, text3 target), Goto Frame, IF (variable text2 compared
// with text1, skipping its block, and the jump of its ELSE when it has one,
// when they differ), ELSE (a jump over its block), Set (variable text2 =
// text1). END IF and unknown kinds add nothing.
// Throws SWFError for a jump or frame that does not fit its 16-bit field.
void AddTimelineActions(const SAction& flag, HFStageFrame& frame, bool playbar);

// Whether a file can be created at path, found without touching a file that
// is already there (a previous movie survives until the new one is complete):
// a scratch file is created beside it and removed again. Fails with the
// system's reason.
FileResult CanCreateFile(const std::filesystem::path& path);

// Creates a new empty file with a unique hidden name in target's folder (a
// temporary file's, which the next export into the folder removes when its
// process was killed) and gives its path; the caller removes it.
FileResult CreateScratchFileBeside(const std::filesystem::path& target, std::filesystem::path& scratch);

} // namespace kv
