/*
 * Gathers and renames the file names held by both the objects and their history, so the two stay
 * in step.
 */
#include "objects/project_named_files.h"

#include "objects/object_history.h"
#include "objects/project_objects.h"

#include <algorithm>

namespace kv {

std::vector<std::string> FilesToCarry(const ProjectObjects& objects)
{
    // Shapes and History are not const; only names are read here.
    auto& project = const_cast<ProjectObjects&>(objects);
    std::vector<std::string> files = project.Shapes().NamedFiles();
    // History may be null, leaving just the objects' names.
    if (const ObjectHistory* history = project.History())
        for (const std::string& name : history->NamedFiles())
            if (std::find(files.begin(), files.end(), name) == files.end())
                files.push_back(name);
    return files;
}

void RenameCarriedFile(ProjectObjects& objects, const std::string& from, const std::string& to)
{
    objects.Shapes().RenameNamedFile(from, to);
    if (ObjectHistory* history = objects.History())
        history->RenameNamedFile(from, to);
}

} // namespace kv
