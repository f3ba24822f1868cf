// The whole-movie operations of the Tools menu around the document's own
// operations: what they do with copies, project folders and sound files, and
// the texts they report. GUI-free; the commands (long_op_commands.cpp) run
// them and show the results.
//
// Threads: Compress and Movie Size work on a copy (CopyForWork) on the
// progress dialog's worker, which alone touches the copy; the GUI thread then
// puts the copy in the document's place (AdoptDocumentState). Split and Merge
// run on the GUI thread. None of them touches the open document until it has
// succeeded, so a failure or a cancel leaves the project as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kv {

class glimpser;

// The movie byte size: the stored sizes of every block of every frame.
uint64_t TotalPackedSize(const glimpser& document);

// A deep copy for a long operation; null when memory runs out.
std::unique_ptr<glimpser> CopyForWork(const glimpser& document);

// Moves what a working copy does not carry from the document it replaces:
// the project file's extension, record flags, play-bar preview settings, the
// new-recording mark, the cursor-style picture, the cursor entries' owned
// marks and the lists of files to delete after the next save or on discard.
void AdoptDocumentState(glimpser& replaced, glimpser& copy);

// The message after Compress Movie: the sizes before and after when it
// changed the movie, else that it cannot be compressed further. Translated.
std::string CompressResultText(bool changed, uint64_t before, uint64_t after);

// What a split leaves.
struct SplitResult {
    // The project as it goes on (null when the split failed).
    std::unique_ptr<glimpser> remaining;
    // Why it failed, for the user; empty on success.
    std::string error;
};

// Splits a copy of document at p (ms on the recording clock). former: the
// part before p is cut off, else the part from p on. With saveAs the cut part
// becomes the project `name` in `folder` (created here): its sound files are
// copied there and read back, the project is saved and read back, and only
// then are the sound files that the remaining project no longer needs
// removed from the document's folder. Any failure removes what was written
// and leaves document and its folder as they were.
SplitResult SplitProject(const glimpser& document, uint32_t p, int former, bool saveAs,
    const std::filesystem::path& folder = {}, const std::string& name = {});

// What a merge gives.
struct MergeResult {
    // The merged project (null when the merge failed).
    std::unique_ptr<glimpser> merged;
    // Why it failed, for the user (the file and why when the project to
    // insert could not be read); empty on success.
    std::string error;
};

// Merges the project file insertPath into a copy of document: at the end
// (atEnd) or at the beginning, placed by alignment 0 to 8. The inserted
// project's sound files are copied into the document's folder first, under
// a new name where the name is taken by another file, so that no sound file
// is ever overwritten. The result keeps the document's folder, name, author
// and description. A failure removes the files it copied.
MergeResult MergeProject(
    const glimpser& document, const std::filesystem::path& insertPath, bool atEnd, int alignment);

} // namespace kv
