// The program's own clipboard payload: annotation objects copied from one
// project, to be pasted into the same or another project (also in another
// running instance). The bytes use the project file's archive rules:
//
//   project start   4 bytes  the source project's start time (ms)
//   count           4 bytes  the number of object entries
//   per entry       1 byte   the object's kind code, then the object's own
//                            record (Shap::Serialize, every field written)
//
// Entries follow in layer order from the bottom. Pictures are not in the
// payload: pictures, buttons with pictures and groups carry only the names
// of their picture files and are linked to the target project's pictures on
// paste.
//
// The payload is outside input: reading checks every count and length
// against what remains and refuses a damaged payload as a whole with a
// message for the user. GUI thread only (objects are created and linked).
#pragma once

#include "objects/object_record.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

class Archive;
class Shap;
class ShapList;

// The MIME type the payload travels under.
inline constexpr const char* kObjectClipboardMime = "application/x-kelvo-objects";

// Entries are written and read as objects/object_record.h does.

// The payload of objects given bottom layer first.
std::vector<uint8_t> EncodeObjectClipboard(uint32_t projectStart, const std::vector<const Shap*>& objects);

struct ClipboardObjects {
    uint32_t projectStart = 0;
    // The objects read, bottom layer first; each owned here until pasted.
    std::vector<std::unique_ptr<Shap>> objects;
    // Reading stopped at an entry of a kind that is not pasted (the loading
    // bar, a control-bar rectangle, an unknown code); the objects before it
    // are kept.
    bool endedEarly = false;
    // Not empty when the payload was refused: no objects then.
    std::string error;
};

// Reads a payload. A damaged one (short, counts beyond its length, records
// that do not read) gives no objects and an error for the user.
ClipboardObjects DecodeObjectClipboard(std::span<const uint8_t> bytes);

// The message a refused payload gives.
std::string DamagedClipboardMessage();

// Puts a pasted object in place: it starts at play time t (absolute ms) and
// keeps its duration, into whichever project it goes; a group's children move
// in time with it, keeping their spans within the group. Both corners move by
// 10 pixels right and down.
void PlacePastedObject(Shap& object, int64_t t);

// Links a pasted object's pictures to the target project's pictures: a name
// the project already has is shared (compared without case), another is
// loaded from the file of that name and added; a name that names no regular
// file leaves the picture without one. Groups link their children the same
// way; buttons with the program's own faces find them in the program folder.
void LinkPastedPictures(Shap& object, ShapList& target);

} // namespace kv
