/*
 * Builds the project folder's path from the wizard's input, judges the name, and tries out whether
 * the folder can be made. The trial really creates the folder and then removes it, so the disk
 * ends as it was when the removal succeeds.
 */
#include "dialogs/new_project/project_folder_rule.h"

#include <system_error>

namespace kv {

std::string ProjectFolderOf(const std::string& rootFolder, const std::string& name)
{
    if (rootFolder.empty())
        return name;
    if (rootFolder.back() == '/')
        return rootFolder + name;
    return rootFolder + "/" + name;
}

std::string ProjectNameProblem(const std::string& name)
{
    if (name.empty())
        return "Project name can't empty";
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return "A project name may not contain \"/\" or be \".\" or \"..\".";
    return {};
}

FolderCheck CheckProjectFolder(const std::filesystem::path& folder, std::string* why)
{
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, error)))
        return FolderCheck::Exists;
    // A root folder that does not exist yet is made with it, so the test
    // makes every missing level and removes what it made.
    std::filesystem::path firstMissing = folder;
    // Climbs to the topmost missing level. With only /a present, /a/b/c gives /a/b, and removing
    // that takes c along. The comparison with firstMissing ends the climb at a root, which is its
    // own parent.
    for (std::filesystem::path parent = folder.parent_path();
         !parent.empty() && parent != firstMissing && !std::filesystem::exists(parent, error);
         parent = parent.parent_path())
        firstMissing = parent;
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::remove_all(firstMissing, error);
        return FolderCheck::Free;
    }
    // create_directories can return false without an error when it made nothing, hence the fixed
    // text.
    if (why)
        *why = error ? error.message() : std::string("The folder could not be created.");
    return FolderCheck::Failed;
}

} // namespace kv
