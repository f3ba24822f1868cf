// The files of a project's folder that its objects and their undo and redo
// steps name, as Save as carries them into a new folder. GUI thread only.
#pragma once

#include <string>
#include <vector>

namespace kv {

class ProjectObjects;

// The plain names, each once: the objects' first, then those only the
// steps name.
std::vector<std::string> FilesToCarry(const ProjectObjects& objects);
// The objects and the steps name the file `to` wherever they named `from`.
void RenameCarriedFile(ProjectObjects& objects, const std::string& from, const std::string& to);

} // namespace kv
