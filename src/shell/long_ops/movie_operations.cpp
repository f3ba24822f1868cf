/*
 * Runs splits, merges and the steps around compressing on copies of a document. A split or merge
 * first secures its sound files, then returns the finished project in its result; on failure it
 * deletes the files it wrote and returns only an error text. Files that must go later are not
 * deleted here but entered in the obsoleteFiles and newFiles lists of the shapes, which
 * AdoptDocumentState carries from the replaced document to its successor.
 */
#include "shell/long_ops/movie_operations.h"

#include "core/document/glimpser.h"
#include "core/util/fill_text.h"
#include "core/util/msglog.h"
#include "objects/project_objects.h"
#include "objects/shap_list.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"
#include "shell/long_ops/sound_files.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Null when the document has no project objects, so callers test the result before use.
ShapList* ShapesOf(const glimpser& document)
{
    ProjectObjects* objects = projectObjectsOf(document);
    return objects ? &objects->Shapes() : nullptr;
}

// The names a project in folder needs: those its objects name and those its
// last saved file may name.
std::vector<std::string> NamesInUse(const glimpser& document)
{
    std::vector<std::string> names = document.objects->filesInUse();
    for (const std::string& name : SoundFileNames(document))
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    if (!document.sound_file.empty())
        names.push_back(document.sound_file);
    return names;
}

// Removes the files a failed operation wrote into the document's folder on
// the way (split sound parts), unless the document names them.
void RemoveWrittenFiles(const glimpser& document, const glimpser& work)
{
    // The candidates are the work copy's newFiles. They are compared with the document's names by
    // file name alone, without the folder.
    const ShapList* shapes = ShapesOf(work);
    if (!shapes)
        return;
    const std::vector<std::string> used = NamesInUse(document);
    std::error_code ec;
    for (const fs::path& path : shapes->newFiles)
        if (std::find(used.begin(), used.end(), path.filename().string()) == used.end())
            fs::remove(path, ec);
}

} // namespace

uint64_t TotalPackedSize(const glimpser& document)
{
    uint64_t total = 0;
    // Held over the whole sum, so that the frames are counted under one lock instead of frame by
    // frame.
    std::lock_guard guard(document.lock);
    for (const auto& frame : document.frames)
        for (size_t i = 0; i < frame->count; ++i)
            total += frame->data[i].size();
    return total;
}

std::unique_ptr<glimpser> CopyForWork(const glimpser& document)
{
    return document.clone();
}

// Call this once per pair: it empties what it takes from the replaced document, so a second call
// would overwrite the copy's owned marks with zeros. The copy needs at least as many cursor
// entries as the replaced document, because they are matched by index without a check.
void AdoptDocumentState(glimpser& replaced, glimpser& copy)
{
    copy.extension = replaced.extension;
    copy.record_flags = replaced.record_flags;
    copy.control_bar_preview = replaced.control_bar_preview;
    copy.playbar_top = replaced.playbar_top;
    copy.new_recording = replaced.new_recording;
    if (replaced.cursor_style_bitmap)
        copy.cursor_style_bitmap = std::make_unique<Dib>(*replaced.cursor_style_bitmap);
    // The copy shares the pictures; it now also holds the marks of the
    // entries the recording made.
    for (size_t i = 0; i < replaced.track.cursors.size(); ++i) {
        // The mark moves instead of being duplicated, so that one document at a time counts as the
        // owner of the shared picture.
        copy.track.cursors[i].owned = replaced.track.cursors[i].owned;
        replaced.track.cursors[i].owned = 0;
    }
    ShapList* from = ShapesOf(replaced);
    ShapList* to = ShapesOf(copy);
    if (from && to) {
        // The older entries go in front and the copy's own stay behind them. Clearing the source
        // afterwards leaves one document responsible for deleting these files.
        to->obsoleteFiles.insert(
            to->obsoleteFiles.begin(), from->obsoleteFiles.begin(), from->obsoleteFiles.end());
        to->newFiles.insert(to->newFiles.begin(), from->newFiles.begin(), from->newFiles.end());
        from->obsoleteFiles.clear();
        from->newFiles.clear();
    }
}

// Sizes come in bytes and are shown in units of 1024, so 1536 prints as 1.50KB. Without a change
// the size before is also the current one, and the size after is ignored.
std::string CompressResultText(bool changed, uint64_t before, uint64_t after)
{
    if (changed)
        return FillText(Translated("Movie size before compress: %.2fKB\nCurrent movie size: %.2fKB"),
            { double(before) / 1024, double(after) / 1024 });
    return FillText(Translated("Movie cannot be further compressed.\nCurrent movie size: %.2fKB"),
        { double(before) / 1024 });
}

SplitResult SplitProject(const glimpser& document, uint32_t p, int former, bool saveAs,
    const fs::path& folder, const std::string& name)
{
    SplitResult result;
    std::unique_ptr<glimpser> work = CopyForWork(document);
    if (!work) {
        result.error = Translated("Not enough memory to split the movie.");
        return result;
    }
    bool createdFolder = false;
    if (saveAs) {
        std::error_code ec;
        // Noted before the folder is created, so that undo does not remove a folder that was there
        // already.
        createdFolder = !AnythingAt(folder);
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            result.error = Translated("Cannot create the folder") + " " + ShownName(folder.string()) + ": "
                + (ec ? ec.message() : std::string("not a folder"));
            return result;
        }
    }
    // Removes what this split wrote, in the new folder and the old one.
    std::vector<fs::path> written;
    // The files go first and the folder last, because a folder that still holds something cannot
    // be removed this way. The cut part is passed once it exists, since it has a newFiles list of
    // its own.
    auto undo = [&](const glimpser* cut) {
        std::error_code ec;
        for (const fs::path& path : written)
            fs::remove(path, ec);
        RemoveWrittenFiles(document, *work);
        if (cut)
            RemoveWrittenFiles(document, *cut);
        if (createdFolder)
            fs::remove(folder, ec); // only while empty
    };

    std::string why;
    // The split shortens the work copy in place and returns the part taken out, so afterwards the
    // work copy is the remaining project.
    std::unique_ptr<glimpser> cut = work->split(p, former, &why);
    if (!cut) {
        undo(nullptr);
        result.error = why;
        return result;
    }
    if (saveAs) {
        // The folder must be set before CopySoundFiles, which takes the document's folder as its
        // target.
        cut->folder = folder.string();
        cut->name = name;
        // Targets are listed before anything is copied, and only where the name is still free. A
        // file that was there earlier is thus never deleted by undo, while a half-finished set of
        // copies is.
        for (const std::string& file : SoundFileNames(*cut))
            if (!AnythingAt(folder / file))
                written.push_back(folder / file);
        const fs::path projectFile = cut->file_path();
        if (!AnythingAt(projectFile))
            written.push_back(projectFile);
        // Copying without moving keeps the originals in the old folder, which the open document
        // still names.
        const std::vector<std::string> failed = CopySoundFiles(*cut, document.folder, false);
        if (!failed.empty()) {
            undo(cut.get());
            result.error = Translated("The sound files could not be copied to") + " "
                + ShownName(folder.string()) + ": " + failed.front();
            return result;
        }
        bool saved = cut->save();
        if (saved) {
            // The saved file is loaded into a throwaway document, and the frame counts must agree
            // before the split counts as done.
            glimpser check;
            saved = check.load(projectFile) && check.frame_count() == cut->frame_count();
            check.release_recording();
            if (!saved)
                result.error = Translated("The new project does not read back:") + " "
                    + ShownName(projectFile.string());
        }
        if (!saved) {
            undo(cut.get());
            return result; // save() has shown why
        }
        // The sound files now live in the new project. The old folder keeps
        // its copies until the remaining project was saved without them.
        if (ShapList* shapes = ShapesOf(*work)) {
            // A sound that both parts use must stay. If the remaining part names a.wav and the cut
            // part names a.wav and b.wav, only b.wav becomes obsolete.
            std::vector<std::string> stillUsed = SoundFileNames(*work);
            for (const std::string& file : SoundFileNames(*cut))
                if (std::find(stillUsed.begin(), stillUsed.end(), file) == stillUsed.end())
                    shapes->obsoleteFiles.push_back(fs::path(document.folder) / file);
        }
    }
    cut->release_recording();
    result.remaining = std::move(work);
    return result;
}

MergeResult MergeProject(const glimpser& document, const fs::path& insertPath, bool atEnd, int alignment)
{
    MergeResult result;
    auto inserted = std::make_unique<glimpser>();
    bool loaded = false;
    // Loading can fail by returning false or by throwing; both leave loaded false and end in the
    // same error result.
    try {
        loaded = inserted->load(insertPath);
    } catch (const std::exception& e) {
        msglog_add("merge: %s cannot be read: %s\n", insertPath.string().c_str(), e.what());
    }
    if (!loaded) {
        result.error = ShownName(insertPath.string()) + "\n" + inserted->loadFailure();
        return result;
    }

    std::vector<fs::path> created;
    // The document's names are passed as taken, so an inserted sound gets another name instead of
    // sharing one. ImportSoundFiles removes its own copies when it fails, so nothing needs undoing
    // here.
    if (!ImportSoundFiles(*inserted, document.folder, NamesInUse(document), created, result.error)) {
        result.error = Translated("The sound files could not be copied to") + " " + ShownName(document.folder)
            + ": " + result.error;
        return result;
    }
    // Used for failures after the import, when copied files exist. It moves the result out, so the
    // caller must return at once; an empty reason stands for running out of memory.
    auto fail = [&](std::string why) {
        std::error_code ec;
        for (const fs::path& path : created)
            fs::remove(path, ec);
        result.merged.reset();
        result.error = why.empty() ? Translated("Not enough memory to merge the movies.") : why;
        return std::move(result);
    };
    std::unique_ptr<glimpser> current = CopyForWork(document);
    if (!current)
        return fail({});
    std::string why;
    int32_t offset = 0;
    if (atEnd) {
        // Measured before the merge changes the times. A current movie running from 1000 to 6000
        // gives an offset of 5000, the length of the part in front.
        offset = int32_t(current->end_time - current->start_time);
        if (!current->merge(*inserted, alignment, &why))
            return fail(why);
        result.merged = std::move(current);
    } else {
        // Here the inserted project comes first, so its length is the offset and the document's
        // copy is merged into it.
        offset = int32_t(inserted->end_time - inserted->start_time);
        if (!inserted->merge(*current, alignment, &why))
            return fail(why);
        // The inserted project is now the base and would otherwise keep its own identity and
        // folder. The folder must be set before MergeStreamingSounds below reads it.
        inserted->folder = document.folder;
        inserted->name = document.name;
        inserted->author = document.author;
        inserted->description = document.description;
        result.merged = std::move(inserted);
    }
    if (ShapList* shapes = ShapesOf(*result.merged)) {
        shapes->MergeStreamingSounds(result.merged->folder, offset);
        // Listing the copies as new files lets them be deleted if the merged project is discarded.
        shapes->newFiles.insert(shapes->newFiles.end(), created.begin(), created.end());
    }
    return result;
}

} // namespace kv
