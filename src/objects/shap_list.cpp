/*
 * Keeps a project's annotation objects and their shared picture items, and edits them as a set
 * while leaving existing sound files unaltered. Cutting, splitting and merging write new files
 * under free names, read them back, and only then switch an object's file name. Cuts and splits
 * note replaced and created paths in obsoleteFiles and newFiles; the clean-up methods later check
 * each path against the names still in use. CopyFrom, SplitAt, AppendFrom and reading all finish
 * with Relink, because objects point directly at the items of their own container.
 */
#include "objects/shap_list.h"

#include "core/sound/wav_chunks.h"
#include "core/sound/wav_edit.h"
#include "core/sound/wave_file.h"
#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"
#include "objects/picture_file_loader.h"
#include "objects/project_file_name.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace kv {

namespace {

// Folds only ASCII A to Z, so accented letters must match byte for byte. The sizes are compared
// first because std::equal reads as many characters from b as a has.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The type test guards the cast: only an object whose type is SHAP_SOUND may be treated as
// SSoundA.
bool IsGeneratedSound(const Shap& object)
{
    return object.type == SHAP_SOUND && static_cast<const SSoundA&>(object).generated;
}

// Leaves a null pointer behind, so the caller must take the entry out of its container before
// anything walks it again. The object itself must not be null.
void Destroy(std::unique_ptr<Shap>& object)
{
    object->ReleaseResources();
    object.reset();
}

// A WAVE file read (ReadWaveFile) and parsed, for the edits that cut its
// samples as bytes, a whole frame at a time: any form of fixed-size frames
// the sound reader takes (integer, float, extensible, A-law, mu-law), not one
// coded in blocks, whose cut would need decoding.
struct SoundFile {
    std::vector<uint8_t> bytes;
    WavInfo info;
    WaveEncoding encoding = WaveEncoding::Pcm;

    // Tries ReadWaveFile first; when the file was read but its form not accepted, WaveReader
    // supplies the format and encoding for the same bytes. bytes may be replaced even when the
    // result is false, so use the fields only after true.
    bool read(const std::filesystem::path& path)
    {
        WaveFile file = ReadWaveFile(path);
        bytes = std::move(file.bytes);
        if (file.ok()) {
            info = file.info;
            return true;
        }
        const WaveReader reader(path);
        if (file.status != WaveFileStatus::Read || !reader.ok() || reader.format().InBlocks())
            return false;
        info = reader.info();
        encoding = reader.format().encoding;
        // SplitAt divides by the rate and the channel count, so a zero in either is refused here.
        return info.samplesPerSec > 0 && info.channels > 0;
    }
    // Whether the two sounds' samples can follow each other as bytes.
    bool sameFormAs(const SoundFile& other) const
    {
        // The encoding counts too, because A-law and mu-law samples have the same size but decode
        // to different values.
        return info.samplesPerSec == other.info.samplesPerSec
            && info.bytesPerSample == other.info.bytesPerSample && info.channels == other.info.channels
            && encoding == other.encoding;
    }
};

} // namespace

int32_t WaveFileDurationMs(const std::filesystem::path& path)
{
    // The chunks tell the length: no sample is read.
    const WaveReader reader(path);
    return reader.ok() ? reader.DurationMs() : 1000;
}

ShapList::ShapList() = default;

ShapList::~ShapList()
{
    RemoveAll();
}

void ShapList::AddFirst(std::unique_ptr<Shap> object)
{
    if (object)
        objects.push_front(std::move(object));
}

void ShapList::AddLast(std::unique_ptr<Shap> object)
{
    if (object)
        objects.push_back(std::move(object));
}

std::unique_ptr<Shap> ShapList::RemoveObject(Shap* object)
{
    // Compares addresses without dereferencing the argument, so null or an object of another list
    // is simply not found.
    const auto found
        = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == object; });
    if (found == objects.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the object along with its entry.
    std::unique_ptr<Shap> taken = std::move(*found);
    objects.erase(found);
    return taken;
}

bool ShapList::FindImageItem(const SImageItem* item) const
{
    return std::any_of(images.begin(), images.end(), [&](const auto& i) { return i.get() == item; });
}

SImageItem* ShapList::FindImageItemByName(std::string_view name) const
{
    for (const auto& item : images)
        if (EqualNoCase(item->name, name))
            return item.get();
    return nullptr;
}

// A picture already held under the name is returned without reading the file again, whatever add
// says.
SImageItem* ShapList::GetImageItem(const std::string& path, bool add)
{
    if (SImageItem* found = FindImageItemByName(path))
        return found;
    auto item = std::make_unique<SImageItem>();
    item->name = path;
    if (!LoadPictureFile(std::filesystem::path(path), *item) || !item->HasPicture())
        return nullptr;
    if (!add)
        return nullptr; // a picture that is not kept has no owner to hand it to
    images.push_back(std::move(item));
    return images.back().get();
}

// Items are destroyed after the objects, since the objects point at them.
void ShapList::RemoveAll()
{
    for (auto& object : objects)
        Destroy(object);
    objects.clear();
    images.clear();
}

// Clears every mark, lets each kind's markImages hook mark what its object uses, then erases the
// unmarked items. A kind that points to items therefore needs the hook, or its pointers would be
// left dangling.
void ShapList::PurgeUnusedImages()
{
    for (auto& item : images) {
        item->used = false;
        item->useCount = 0;
    }
    for (auto& object : objects)
        if (const ShapKindHooks* hooks = FindShapKind(object->type); hooks && hooks->markImages)
            hooks->markImages(*object);
    std::erase_if(images, [](const auto& item) { return !item->used; });
}

// Hands this container to each kind's hook so that the object finds its items here; the items must
// be in place first.
void ShapList::Relink()
{
    for (auto& object : objects)
        if (const ShapKindHooks* hooks = FindShapKind(object->type); hooks && hooks->linkImages)
            hooks->linkImages(*object, *this);
}

bool ShapList::Serialize(Archive& ar, int version)
{
    if (ar.isStoring()) {
        // Has to leave out exactly what the loop below skips; if the two disagreed, a reader would
        // take item data for objects or the reverse.
        const auto count = std::count_if(
            objects.begin(), objects.end(), [](const auto& o) { return !IsGeneratedSound(*o); });
        ar.writeInt32(int32_t(count));
        for (auto& object : objects) {
            if (IsGeneratedSound(*object))
                continue;
            ar.writeByte(object->type);
            object->Serialize(ar, version);
        }
        // Purging before the count keeps pictures that no object uses out of the file and makes
        // the count match what follows.
        PurgeUnusedImages();
        ar.writeInt32(int32_t(images.size()));
        for (auto& item : images)
            item->Serialize(ar, version);
        return true;
    }

    const int32_t count = ar.readInt32();
    // Each entry takes at least its kind byte, so a count above the bytes left cannot be true:
    // with 100 bytes left, 101 is refused before any object is made.
    if (count < 0 || uint64_t(count) > ar.remaining())
        throw ArchiveException(ArchiveException::Cause::BadData, "ShapList::Serialize: bad object count");
    // Relink whatever was read, also when a damaged record ends the reading.
    struct RelinkOnExit {
        ShapList& list;
        // Runs on a normal return too, by which time the items stored behind the objects have been
        // read.
        ~RelinkOnExit() { list.Relink(); }
    } relink { *this };
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t code = ar.readByte();
        const ShapKindHooks* hooks = FindShapKind(code);
        if (!hooks) {
            // A kind nobody reads: the entry holds nothing more to read.
            msglog_add("ShapList::Serialize ERROR[1] unknown object kind %d\n", int(code));
            continue;
        }
        // Joins the list only once its record is complete; an exception from Serialize destroys
        // the half-read object and leaves the earlier ones in place.
        std::unique_ptr<Shap> object = hooks->create();
        object->Serialize(ar, version);
        objects.push_back(std::move(object));
    }
    const int32_t itemCount = ar.readInt32();
    if (itemCount < 0 || uint64_t(itemCount) > ar.remaining())
        throw ArchiveException(ArchiveException::Cause::BadData, "ShapList::Serialize: bad item count");
    for (int32_t i = 0; i < itemCount; ++i) {
        auto item = std::make_unique<SImageItem>();
        item->Serialize(ar, version);
        images.push_back(std::move(item));
    }
    return true;
}

std::vector<std::string> ShapList::NamedFiles() const
{
    std::vector<std::string> names;
    for (const auto& object : objects)
        if (const ShapKindHooks* hooks = FindShapKind(object->type); hooks && hooks->namedFiles)
            hooks->namedFiles(*object, names);
    return names;
}

void ShapList::RenameNamedFile(const std::string& from, const std::string& to)
{
    for (const auto& object : objects)
        if (const ShapKindHooks* hooks = FindShapKind(object->type); hooks && hooks->renameFile)
            hooks->renameFile(*object, from, to);
}

// Compares only the last path component, with case, so a file of the same name in another folder
// also counts as in use and is kept.
bool ShapList::IsNamed(const std::filesystem::path& path, bool countHeld) const
{
    const std::string name = path.filename().string();
    const std::vector<std::string> names = NamedFiles();
    return std::find(names.begin(), names.end(), name) != names.end()
        || (countHeld && std::find(heldFiles.begin(), heldFiles.end(), name) != heldFiles.end());
}

namespace {

void RemoveQuietly(const std::filesystem::path& path)
{
    // The error_code overload keeps a failed removal from throwing in the middle of a clean-up.
    std::error_code error;
    std::filesystem::remove(path, error);
}

} // namespace

void ShapList::SaveSucceeded(const std::filesystem::path& savedFolder)
{
    // Folders are compared as normalised text, without asking the file system: a/./b equals a/b,
    // but a symbolic link is not followed and a trailing separator still makes a difference.
    const std::filesystem::path folder = savedFolder.lexically_normal();
    for (const auto& path : obsoleteFiles)
        if (path.parent_path().lexically_normal() == folder && !IsNamed(path))
            RemoveQuietly(path);
    obsoleteFiles.clear();
    newFiles.clear();
}

void ShapList::DeleteObsoleteFiles()
{
    for (const auto& path : obsoleteFiles)
        if (!IsNamed(path))
            RemoveQuietly(path);
    obsoleteFiles.clear();
}

void ShapList::DeleteNewFiles()
{
    // Held names give no protection here, as the undo and redo steps are discarded too. A file
    // that a present object names stays on disk, though its path leaves the list.
    for (const auto& path : newFiles)
        if (!IsNamed(path, false))
            RemoveQuietly(path);
    newFiles.clear();
}

// The file lists are not copied, so the copy takes on no clean-up of the other's sound files.
void ShapList::CopyFrom(const ShapList& other)
{
    for (const auto& object : other.objects)
        objects.push_back(object->Clone());
    for (const auto& item : other.images)
        images.push_back(item->Clone());
    Relink();
}

std::string ShapList::FreeSiblingName(const std::filesystem::path& folder, const std::string& stem,
    const std::string& suffix, const std::string& ext) const
{
    // Names in use are checked apart from the disk, since an object may name a file that is
    // missing there.
    const std::vector<std::string> names = NamedFiles();
    // The first try has no number, later ones count from 2: for stem song, suffix v and .wav these
    // are songv.wav, songv2.wav, songv3.wav. A name whose existence check fails is passed over as
    // taken.
    for (int n = 1;; ++n) {
        const std::string name = stem + suffix + (n == 1 ? std::string() : std::to_string(n)) + ext;
        std::error_code error;
        if (std::find(names.begin(), names.end(), name) == names.end()
            && !std::filesystem::exists(folder / name, error) && !error)
            return name;
    }
}

bool ShapList::CutTimeRange(const std::filesystem::path& folder, uint32_t a, uint32_t b, uint32_t c)
{
    bool allWritten = true;
    // The range on the document's clock and its length: a 1000, b 3000 and c 500 give e 1500, f
    // 3500 and d 2000.
    const uint32_t e = a + c, f = b + c, d = b - a;
    for (auto it = objects.begin(); it != objects.end();) {
        Shap& object = **it;
        uint32_t start = uint32_t(object.startTime), end = uint32_t(object.endTime);
        // Uses the stored times, for sounds as well, before the length of a sound's file is looked
        // up.
        if (start >= e && end <= f) {
            Destroy(*it);
            it = objects.erase(it);
            continue;
        }
        // Other kinds need only new times. A time at or past f moves back by d, one inside the
        // range snaps to e: with e 1000 and f 3000, an object at 2000 to 5000 ends up at 1000 to
        // 3000.
        if (object.type != SHAP_SOUND) {
            if (end >= f)
                end -= d;
            else if (end > e && end < f)
                end = e;
            if (start >= f)
                start -= d;
            else if (start > e && start < f)
                start = e;
            object.startTime = int32_t(start);
            object.endTime = int32_t(end);
            ++it;
            continue;
        }
        auto& sound = static_cast<SSoundA&>(object);
        const std::optional<std::filesystem::path> path = ProjectFilePath(folder, sound.fileName);
        // The length of the file replaces the stored end time; without a path 1000 ms stands in.
        end = start + uint32_t(path ? WaveFileDurationMs(*path) : 1000);
        if (start >= f) {
            start -= d;
            end -= d;
        } else if (end > e && path) {
            // Both values are measured from the sound's own start. With e 1000 and f 3000, a sound
            // starting at 400 loses 2000 ms from offset 600, and one starting at 1500 loses its
            // first 1500 ms.
            const uint32_t offset = start < e ? e - start : 0;
            const uint32_t length = start > e ? f - start : d;
            SoundFile source;
            if (source.read(*path)) {
                const std::filesystem::path name(sound.fileName);
                const std::string newName
                    = FreeSiblingName(folder, name.stem().string(), "v", name.extension().string());
                const std::filesystem::path newPath = folder / newName;
                SoundFile written;
                if (snd_write_wav_cut(newPath, source.info, source.bytes, int32_t(offset), int32_t(length))
                    && written.read(newPath)) {
                    // The old file is only listed, not deleted, because the project on disk may
                    // name it until the next save.
                    obsoleteFiles.push_back(*path);
                    newFiles.push_back(newPath);
                    sound.fileName = newName;
                } else {
                    RemoveQuietly(newPath);
                    allWritten = false;
                }
            }
        }
        sound.startTime = int32_t(start);
        sound.endTime = int32_t(end);
        ++it;
    }
    return allWritten;
}

// Walks the source once and moves, cuts or leaves each object. Moved objects and clones are
// appended as they are met, so the drawing order carries over.
bool ShapList::SplitAt(const std::filesystem::path& folder, ShapList& source, uint32_t T, int side)
{
    const bool early = side != 0;
    bool allWritten = true;
    for (auto it = source.objects.begin(); it != source.objects.end();) {
        Shap& object = **it;
        const uint32_t start = uint32_t(object.startTime), end = uint32_t(object.endTime);
        // Takes the current entry and advances the iterator itself, so the loop must continue
        // right afterwards without another ++it.
        auto moveHere = [&] {
            objects.push_back(std::move(*it));
            it = source.objects.erase(it);
        };
        if (object.type != SHAP_SOUND) {
            if (end < T) {
                if (early) {
                    moveHere();
                    continue;
                }
            } else if (start >= T) {
                if (!early) {
                    moveHere();
                    continue;
                }
            } else if (start < T && T < end) {
                // The clone becomes the half for this container while the original shrinks to the
                // other half. Splitting 1000 to 5000 at 3000 with side 1 puts 1000 to 3000 here
                // and leaves 3000 to 5000 in the source.
                std::unique_ptr<Shap> clone = object.Clone();
                if (early) {
                    clone->endTime = int32_t(T);
                    object.startTime = int32_t(T);
                } else {
                    clone->startTime = int32_t(T);
                    object.endTime = int32_t(T);
                }
                objects.push_back(std::move(clone));
            }
            ++it;
            continue;
        }

        auto& sound = static_cast<SSoundA&>(object);
        if ((early && end < T) || (!early && start >= T)) {
            moveHere();
            continue;
        }
        // Split the sound's file at T.
        const std::optional<std::filesystem::path> path = ProjectFilePath(folder, sound.fileName);
        SoundFile file;
        if (path && start < T && file.read(*path)) {
            // frameCount counts the samples of all channels, hence the division by channels and
            // rate: 882000 stereo samples at 44100 Hz are 10 s. The product is taken in 64 bits so
            // that it cannot overflow.
            const int64_t wholeSeconds
                = int64_t(file.info.frameCount) / (int64_t(file.info.channels) * file.info.samplesPerSec);
            if (int64_t(T - start) <= wholeSeconds * 1000) {
                // The split point in samples of all channels: 1500 ms of 44100 Hz stereo give
                // 132300. An odd result is raised by one, so that a stereo frame is not cut
                // between its two samples.
                int64_t point = int64_t(T - start) * file.info.samplesPerSec * file.info.channels / 1000;
                if (point % 2)
                    ++point;
                WavInfo at = file.info;
                // Here frameCount carries the split point to snd_write_wav_trim; the rest of the
                // format stays that of the source.
                at.frameCount = int32_t(point);
                const std::filesystem::path name(sound.fileName);
                const std::string stem = name.stem().string(), ext = name.extension().string();
                const std::string before = source.FreeSiblingName(folder, stem, "o", ext);
                const std::filesystem::path beforePath = folder / before;
                // Each part counts as written once it reads back as a sound.
                auto writeTrim = [&](const std::filesystem::path& out, bool part) {
                    SoundFile check;
                    if (snd_write_wav_trim(out, at, file.bytes, part) && check.read(out))
                        return true;
                    RemoveQuietly(out);
                    return false;
                };
                bool written = writeTrim(beforePath, false);
                std::string after;
                std::filesystem::path afterPath;
                if (written) {
                    // The "before" file now exists, so the next free name differs from it.
                    after = source.FreeSiblingName(folder, stem, "v", ext);
                    afterPath = folder / after;
                    written = writeTrim(afterPath, true);
                    // A failed second part takes the first with it, and the sound stays whole on
                    // its old file.
                    if (!written)
                        RemoveQuietly(beforePath);
                }
                if (written) {
                    std::unique_ptr<Shap> cloned = sound.Clone();
                    auto& clone = static_cast<SSoundA&>(*cloned);
                    if (early) {
                        clone.fileName = before;
                        sound.startTime = int32_t(T);
                        sound.fileName = after;
                    } else {
                        clone.startTime = int32_t(T);
                        clone.fileName = after;
                        sound.fileName = before;
                    }
                    objects.push_back(std::move(cloned));
                    source.obsoleteFiles.push_back(*path);
                    // Besides the old file, the source lists the part that goes to this container,
                    // since none of its own objects names it.
                    source.obsoleteFiles.push_back(early ? beforePath : afterPath);
                    source.newFiles.push_back(beforePath);
                    source.newFiles.push_back(afterPath);
                } else {
                    allWritten = false;
                }
            }
        }
        ++it;
    }
    // Cloned rather than moved because objects left in the source still use these items. Relink
    // then turns the objects here to the clones.
    for (const auto& item : source.images)
        images.push_back(item->Clone());
    Relink();
    return allWritten;
}

void ShapList::AppendFrom(ShapList& other)
{
    // Only the reservation allocates: a failure leaves both as they were.
    images.reserve(images.size() + other.images.size());
    objects.splice(objects.end(), other.objects);
    // Items moved earlier in this loop are searched as well, so of two incoming items with equal
    // names only the first is kept. The rest die in the clear below, and until Relink has run an
    // object may still point at one.
    for (auto& item : other.images)
        if (!FindImageItemByName(item->name))
            images.push_back(std::move(item));
    other.images.clear();
    Relink();
}

void ShapList::MergeStreamingSounds(const std::filesystem::path& folder, int32_t offsetMs)
{
    // Takes the two streaming sounds nearest the front; a third is left alone.
    std::vector<SSoundA*> streams;
    for (auto& object : objects)
        if (object->type == SHAP_SOUND && object->streaming && streams.size() < 2)
            streams.push_back(static_cast<SSoundA*>(object.get()));
    if (streams.size() < 2)
        return;
    // On a tie the one nearer the back is the later.
    SSoundA* earlier = streams[0];
    SSoundA* later = streams[1];
    if (uint32_t(earlier->startTime) > uint32_t(later->startTime))
        std::swap(earlier, later);
    later->streaming = 0;

    const auto firstPath = ProjectFilePath(folder, earlier->fileName);
    const auto secondPath = ProjectFilePath(folder, later->fileName);
    SoundFile first, second;
    if (!firstPath || !secondPath || !first.read(*firstPath) || !second.read(*secondPath))
        return;
    // At least four characters are needed because the next step cuts four off, the length of an
    // ending such as .wav: movie.wav gives the stem movie and the merged name moviem.wav.
    if (!first.sameFormAs(second) || earlier->fileName.size() <= 3)
        return;
    const std::string stem = earlier->fileName.substr(0, earlier->fileName.size() - 4);
    const std::string name = FreeSiblingName(folder, stem, "m", ".wav");
    const std::filesystem::path path = folder / name;
    SoundFile merged;
    if (!snd_write_wav_delayed(path, first.info, second.info, first.bytes, second.bytes, offsetMs)
        || !merged.read(path)) {
        RemoveQuietly(path);
        msglog_add("ShapList::MergeStreamingSounds ERROR[1] %s\n", path.string().c_str());
        return;
    }
    earlier->fileName = name;
    // Comes last, once the merged file is in use. After Destroy the pointer in later is dangling
    // and must not be used.
    std::unique_ptr<Shap> gone = RemoveObject(later);
    Destroy(gone);
}

} // namespace kv
