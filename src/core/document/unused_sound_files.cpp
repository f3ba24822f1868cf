// glimpser::remove_unused_sound_files: the project folder's clean-up.
#include "core/document/glimpser.h"

#include <algorithm>
#include <system_error>

namespace kv {
namespace {

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

} // namespace

int glimpser::remove_unused_sound_files()
{
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    // Goes on only when the folder bears the project's name, so a project kept in a general folder
    // deletes nothing.
    if (name.empty() || lower(dir.filename().string()) != lower(name))
        return 0;
    const std::string ownFile = lower(file_path().filename().string());
    // Paths are only gathered during the listing. Deleting waits for its end, so a second project
    // file found last still leaves every sound in place.
    std::vector<fs::path> sounds;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const std::string file = lower(it->path().filename().string());
        const std::string ext = lower(it->path().extension().string());
        if (ext == ".kvr" && file != ownFile)
            return 0; // another project lives here too
        if (ext == ".wav")
            sounds.push_back(it->path());
    }
    if (error)
        return 0;

    std::vector<std::string> needed = objects->filesInUse();
    needed.push_back(sound_file);
    for (std::string& n : needed)
        n = lower(n);
    int removed = 0;
    for (const fs::path& path : sounds) {
        // Both sides are lowered, so Click.WAV matches click.wav.
        if (std::find(needed.begin(), needed.end(), lower(path.filename().string())) != needed.end())
            continue;
        // A file that cannot be removed is not counted, and the loop goes on.
        if (fs::remove(path, error))
            ++removed;
    }
    return removed;
}

} // namespace kv
