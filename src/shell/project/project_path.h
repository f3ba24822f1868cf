// Project paths as the File commands use them: a project is the file
// <folder>/<name>.kvr, usually inside a folder named after the project
// within a root folder. Plain string work, no file system access.
#pragma once

#include <string>

namespace kv {

struct ProjectPathParts {
    std::string name; // the file name without its extension
    std::string folder; // the file's folder without a trailing separator ("/" stays)
};

ProjectPathParts SplitProjectPath(const std::string& path);

// The folder the Open dialog starts in next time, from the file the user
// chose: the file's folder with a trailing separator, except that a folder
// named exactly like the file's base name is cut off, so that for a project
// inside a folder of its own name the root folder is kept
// ("/w/demo/demo.kvr" and "/w/demo.kvr" both give "/w/"). A folder text of
// three characters or less, or not longer than the base name + 3, is kept.
std::string DefaultProjectDirFor(const std::string& chosenPath);

// Whether two paths name the same project, without regard to letter case.
bool SameProjectPath(const std::string& a, const std::string& b);

// A file-dialog filter of the form "Text (*.a)|*.a|Other|*.b||" in Qt's
// form "Text (*.a);;Other (*.b)"; "*.*" becomes "*" so that files without
// an extension are listed too.
std::string QtFileFilter(const std::string& filter);

} // namespace kv
