// Commands that put a new document in the project's place (the movie's size,
// a crop, a cut part of the movie, split and merge) cannot keep its undo and
// redo lists. Before such a command runs, and only while the lists hold a
// step, the user is told so and asked whether to go on. GUI thread only.
#pragma once

namespace kv {

class CCamView;

// True to go on: the view's lists are empty, or the user answered Yes.
// `question` is the command's own confirmation (untranslated; null for
// none): the warning is added to it instead of making a box of its own.
bool ConfirmUndoListLoss(const CCamView& view, const char* question = nullptr);

} // namespace kv
