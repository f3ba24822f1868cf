/*
 * Copies a project's sound files between folders without replacing an existing file. The names
 * come from the sound objects, and a copy is compared with its source before it gets its final
 * name. CopySoundFiles keeps the names and reports which files failed, while ImportSoundFiles may
 * choose new names, writes them into the objects and takes everything back on failure. Both accept
 * a file already in place when its contents are the same.
 */
#include "shell/long_ops/sound_files.h"

#include "core/document/glimpser.h"
#include "core/util/free_name.h"
#include "core/util/msglog.h"
#include "objects/project_file_name.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// The pointers are borrowed from the document's object list and hold only while those objects
// exist.
std::vector<SSoundA*> SoundObjects(const glimpser& document)
{
    std::vector<SSoundA*> sounds;
    if (ProjectObjects* objects = projectObjectsOf(document))
        for (auto& object : objects->Shapes().objects)
            if (object->type == SHAP_SOUND)
                if (auto* sound = dynamic_cast<SSoundA*>(object.get()))
                    sounds.push_back(sound);
    return sounds;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Each name appears once even if several objects share the file. Names that are not plain file
// names are dropped, because callers append the result to a folder.
std::vector<std::string> SoundFileNames(const glimpser& document)
{
    std::vector<std::string> names;
    for (const SSoundA* sound : SoundObjects(document))
        if (IsPlainFileName(sound->fileName) && !Contains(names, sound->fileName))
            names.push_back(sound->fileName);
    return names;
}

bool SameFileContents(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // Comparing the sizes first avoids reading files that cannot match. The final test of ec
    // matters when both size queries fail, since they then return the same error value and would
    // look equal.
    if (!fs::is_regular_file(a, ec) || !fs::is_regular_file(b, ec)
        || fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second)
        return false;
    char x[65536];
    char y[65536];
    while (first && second) {
        first.read(x, sizeof x);
        second.read(y, sizeof y);
        // The last block is usually short, so the byte counts are compared as well as the bytes:
        // 70000 bytes arrive as 65536 and then 4464.
        if (first.gcount() != second.gcount() || !std::equal(x, x + first.gcount(), y))
            return false;
    }
    // Both streams must have stopped at their end; a read error also stops the loop but does not
    // count as equal.
    return first.eof() && second.eof();
}

bool CopyFileVerified(const fs::path& source, const fs::path& target, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        error = ShownName(source.string()) + ": the file is missing";
        return false;
    }
    if (AnythingAt(target)) {
        error = ShownName(target.string()) + ": a file of that name exists already";
        return false;
    }
    // The copy is built beside the target, as ".a.wav.copying" for "a.wav", because a hard link
    // cannot cross file systems.
    std::string temporaryName = ".";
    temporaryName += target.filename().string();
    temporaryName += ".copying";
    const fs::path temporary = target.parent_path() / temporaryName;
    // A leftover from an interrupted copy would make copy_file fail, as it does not overwrite
    // here.
    fs::remove(temporary, ec);
    if (!fs::copy_file(source, temporary, fs::copy_options::none, ec) || ec) {
        error = ShownName(target.string()) + ": " + (ec ? ec.message() : std::string("the copy failed"));
        fs::remove(temporary, ec);
        return false;
    }
    if (!SameFileContents(source, temporary)) {
        error = ShownName(target.string()) + ": the copy does not read back as written";
        fs::remove(temporary, ec);
        return false;
    }
    // A hard link takes the name only while it is free, so that a file that
    // appeared meanwhile is never replaced.
    fs::create_hard_link(temporary, target, ec);
    // Kept aside because removing the temporary name overwrites ec. After a successful link the
    // contents live on under the target name.
    const std::error_code linked = ec;
    fs::remove(temporary, ec);
    if (linked) {
        error = ShownName(target.string()) + ": " + linked.message();
        return false;
    }
    return true;
}

std::vector<std::string> CopySoundFiles(
    const glimpser& document, const fs::path& sourceFolder, bool move, const std::vector<std::string>& keep)
{
    std::vector<std::string> failed;
    std::vector<std::string> copied;
    const fs::path targetFolder = document.folder;
    std::error_code ec;
    // When both folders are the same, nothing is copied and the copied list stays empty, so even a
    // move deletes nothing.
    const bool sameFolder = fs::equivalent(sourceFolder, targetFolder, ec);
    for (const std::string& name : SoundFileNames(document)) {
        if (sameFolder)
            continue;
        const fs::path source = sourceFolder / name;
        const fs::path target = targetFolder / name;
        std::string error;
        // An existing target counts as copied if its contents match and as failed if they differ.
        // In the second case error stays empty and the log uses its own text.
        if (AnythingAt(target) ? SameFileContents(source, target) : CopyFileVerified(source, target, error)) {
            copied.push_back(name);
        } else {
            msglog_add("copying sound files: %s: %s\n", name.c_str(),
                error.empty() ? "another file of that name is there" : error.c_str());
            failed.push_back(name);
        }
    }
    // The sources are removed only after every file has arrived, and names in keep are spared.
    if (move && failed.empty())
        for (const std::string& name : copied)
            if (!Contains(keep, name))
                fs::remove(sourceFolder / name, ec);
    return failed;
}

// On success, created lists the files this call wrote, for the caller to remove if a later step
// fails. On failure the files are removed and the objects get their old names back.
bool ImportSoundFiles(glimpser& inserted, const fs::path& targetFolder, const std::vector<std::string>& taken,
    std::vector<fs::path>& created, std::string& error)
{
    const fs::path sourceFolder = inserted.folder;
    std::vector<std::pair<SSoundA*, std::string>> renamed; // object, its name before
    std::vector<std::pair<std::string, std::string>> chosen; // source name, name in targetFolder
    auto undo = [&] {
        std::error_code ec;
        for (const fs::path& path : created)
            fs::remove(path, ec);
        created.clear();
        for (auto& [sound, name] : renamed)
            sound->fileName = name;
    };
    std::error_code ec;
    const bool sameFolder = fs::equivalent(sourceFolder, targetFolder, ec);
    for (SSoundA* sound : SoundObjects(inserted)) {
        const std::string name = sound->fileName;
        if (!IsPlainFileName(name) || sameFolder)
            continue;
        // Objects that share a source file must share its copy too, so a name settled earlier is
        // reused.
        auto known
            = std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == name; });
        std::string target;
        if (known != chosen.end()) {
            target = known->second;
        } else {
            const fs::path source = sourceFolder / name;
            if (!fs::is_regular_file(source, ec)) {
                msglog_add("merge: the sound file %s is missing\n", source.string().c_str());
                continue; // nothing to bring; the object keeps naming it
            }
            // The first name no other sound takes that is free, or that
            // holds the same sound already.
            target = FirstFreeName(fs::path(name).stem().string(), fs::path(name).extension().string(), 0,
                10000, [&](const std::string& candidate) {
                    // Names in use by the document or already given to another source are refused
                    // even if no such file exists on disk.
                    const bool usedHere = Contains(taken, candidate)
                        || std::any_of(chosen.begin(), chosen.end(),
                            [&](const auto& c) { return c.second == candidate; });
                    const fs::path path = targetFolder / candidate;
                    return !usedHere && (!AnythingAt(path) || SameFileContents(source, path));
                });
            // A file that already holds the same sound is used as it is and stays out of created,
            // so undo will not delete it.
            if (const fs::path path = targetFolder / target; !target.empty() && !AnythingAt(path)) {
                if (!CopyFileVerified(source, path, error)) {
                    undo();
                    return false;
                }
                created.push_back(path);
            }
            if (target.empty()) {
                error = ShownName(name) + ": no free name for the sound file in "
                    + ShownName(targetFolder.string());
                undo();
                return false;
            }
            chosen.emplace_back(name, target);
        }
        // The old name is recorded before the object changes, which is what undo restores.
        if (target != name) {
            renamed.emplace_back(sound, name);
            sound->fileName = target;
        }
    }
    return true;
}

// For "voice" it tries voice.wav, voice1.wav and so on up to voice9999.wav, and returns an empty
// string when all exist. The name is not reserved.
std::string DubFileName(const fs::path& folder, const std::string& name)
{
    for (int n = 0; n < 10000; ++n) {
        const std::string candidate = (n == 0 ? name : name + std::to_string(n)) + ".wav";
        if (!AnythingAt(folder / candidate))
            return candidate;
    }
    return {};
}

// The link itself is examined, not its target, so a dangling symbolic link also counts as
// occupying the name.
bool AnythingAt(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

} // namespace kv
