/*
 * Goes through the project's sound objects, derives each one's MP3 cache path and deletes that
 * file unless the project itself uses it.
 */
#include "export/cached_mp3.h"

#include "export/sound_preparation.h"
#include "objects/project_file_name.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"

#include <algorithm>

namespace kv {

int DeleteCachedMp3Files(const glimpser& project)
{
    ProjectObjects* objects = projectObjectsOf(project);
    if (!objects)
        return 0;
    const ShapList& shapes = objects->Shapes();
    const std::vector<std::string> named = shapes.NamedFiles();
    int deleted = 0;
    for (const auto& object : shapes.objects) {
        const auto* sound = object->type == SHAP_SOUND ? dynamic_cast<const SSoundA*>(object.get()) : nullptr;
        if (!sound)
            continue;
        const std::optional<std::filesystem::path> soundPath
            = ProjectFilePath(project.folder, sound->fileName);
        if (!soundPath)
            continue;
        const std::filesystem::path cache = Mp3CachePath(*soundPath);
        // The cache path can be the sound's own file, and another object may name it; names are
        // compared without their folder.
        if (cache == *soundPath
            || std::find(named.begin(), named.end(), cache.filename().string()) != named.end())
            continue;
        std::error_code error;
        // symlink_status does not follow links, so a link at the cache's name is left alone. Two
        // sounds sharing a cache count once, as the second finds it gone.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(cache, error))
            && std::filesystem::remove(cache, error))
            ++deleted;
    }
    return deleted;
}

} // namespace kv
