// What the status bar says while an insert tool waits for the press or drag
// that puts its object on the frame, by tool mode: "Drag on the frame to
// place the note", "Click on the frame to place the group". The texts are
// translation keys; the shell shows them through the translate helper.
#pragma once

namespace kv {

// The prompt of tool `mode`; null when nothing waits to be placed: no insert
// tool, or a tool that places a prepared object (a note, a text, a button, a
// picture, a group) while it has none (its dialog is still open, say).
// hasPendingObject: the editor holds the object the tool would place.
const char* PlacementPrompt(int mode, bool hasPendingObject);

} // namespace kv
