// Moving groups between the editing view and the group library.
// GUI thread only.
#pragma once

#include <memory>

namespace kv {

class GroupLibrary;
class ObjectEditor;
class Shap;

// What "add to the group library" takes from the view: a copy of the focused
// group (whatever else is selected); else a new group of the view's scene holding copies of the
// multi-selection's objects in document order, sounds and control-bar
// rectangles left out, spanning their times. Null when there is neither a
// focused group nor a multi-selection with something a group can take. The
// document is not changed.
std::unique_ptr<Shap> GroupForLibrary(ObjectEditor& editor);

// A copy of the library entry's group with its pictures linked to the
// library's store, to be placed in a project; null for an index out of range.
std::unique_ptr<Shap> CopyLibraryGroup(GroupLibrary& library, size_t index);

} // namespace kv
