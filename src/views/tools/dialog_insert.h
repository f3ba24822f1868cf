// The objects that are set up in their dialog before they are placed: notes,
// buttons, texts, sounds and pictures. Each is made by its kind's factory,
// gets the play time to one second later and the view's scene, and opens its
// dialog through ObjectDialogs. An object the user confirms with content (a text, a
// picture, a sound file, a finished button wizard) waits for the drag that
// places it; a sound, which has no place on the frame, goes into the
// document at once. Anything else is destroyed and the tool returns to 0.
// GUI thread only.
#pragma once

#include "platform/geom.h"

#include <string>

namespace kv {

class ObjectDialogs;
class ObjectEditor;

enum class DialogInsert { Note, Button, Text, Sound, Image };

// The tool mode that places the object.
int ToolOfDialogInsert(DialogInsert what);

// True when the object was confirmed: it is the editor's pending object, or
// for a sound, on top of the document.
bool InsertWithDialog(ObjectEditor& editor, DialogInsert what, ObjectDialogs& dialogs);

// A picture file dropped on the view: a new picture of the file, set up in
// its dialog as Insert > Images does; once confirmed it joins the document
// with its top-left corner at the drop point (client pixels). False, and
// nothing joins the document, when the file is no picture the document's
// image store can read or the dialog is cancelled.
bool InsertImageFile(ObjectEditor& editor, const std::string& path, Point at, ObjectDialogs& dialogs);

} // namespace kv
