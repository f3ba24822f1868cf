/*
 * Holds a list of named groups in memory and moves it to and from one file: a version, a count,
 * then the name and record of each group. Load and Save work together through two flags:
 * m_keepFile says that the file was not read fully, m_changed that the list was edited since. From
 * these Save decides whether to leave such a file alone or to move it aside before writing. The
 * codec passed in creates the groups and links their images.
 */
#include "shell/group_library.h"

#include "core/util/msglog.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "platform/app_services.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace {

// Resources are released before the object is deleted; null is allowed, and the pointer is null
// afterwards.
void Destroy(std::unique_ptr<Shap>& group)
{
    if (group)
        group->ReleaseResources();
    group.reset();
}

} // namespace

// Without a registered group kind the codec has no create function, and Load then refuses files
// that contain groups. Linking images is optional.
GroupCodec RegisteredGroupCodec()
{
    GroupCodec codec;
    const ShapKindHooks* hooks = FindShapKind(SHAP_GROUP);
    if (!hooks || !hooks->create)
        return codec;
    codec.create = hooks->create;
    if (hooks->linkImages)
        codec.linkImages = hooks->linkImages;
    return codec;
}

GroupLibrary::GroupLibrary(GroupCodec codec)
    : m_codec(std::move(codec))
{
}

// Destroying the list alone would delete the groups without their ReleaseResources call.
GroupLibrary::~GroupLibrary()
{
    Free();
}

std::filesystem::path GroupLibrary::DefaultPath()
{
    std::filesystem::path folder = appServices().GetDataFolder();
    if (folder.empty())
        folder = appServices().GetProgramFolder();
    return folder / "group.dat";
}

GroupLibrary::LoadResult GroupLibrary::Load(const std::filesystem::path& path)
{
    // The old groups go first, then the images they may be linked to. Both flags start afresh,
    // since they describe the file loaded last.
    Free();
    m_images.RemoveAll();
    m_keepFile = false;
    m_changed = false;

    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return LoadResult::Missing;

    const std::string name = path.string();
    try {
        Archive ar = Archive::forReading(path);
        const int32_t version = ar.readInt32();
        const int32_t count = ar.readInt32();
        // Checked before the loop so that a damaged count cannot drive it; a negative one also
        // ends here. Exactly kMaxGroups is accepted.
        if (count < 0 || count > kMaxGroups) {
            msglog_add("group library %s: %d groups, more than %d; the file is kept unread\n", name.c_str(),
                count, kMaxGroups);
            m_keepFile = true;
            return LoadResult::TooMany;
        }
        // An empty library loads even without a create function.
        if (count > 0 && !m_codec.create) {
            msglog_add(
                "group library %s: groups cannot be read by this build; the file is kept\n", name.c_str());
            m_keepFile = true;
            return LoadResult::Unreadable;
        }
        for (int32_t i = 0; i < count; ++i) {
            GroupEntry entry;
            entry.name = ar.readString();
            entry.group = m_codec.create();
            try {
                if (!entry.group || !entry.group->Serialize(ar, version))
                    throw ArchiveException(ArchiveException::Cause::BadData, "the group record is not valid");
            } catch (...) {
                // The entry is not in the list yet, so Free would not reach this group. It is
                // released here, and the exception goes on to the outer handler.
                Destroy(entry.group);
                throw;
            }
            if (m_codec.linkImages)
                m_codec.linkImages(*entry.group, m_images);
            // Only a group that was read completely gets here, so the list holds no half-read one
            // after a failure.
            m_entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        // The file may hold groups a later build reads, or be repaired by hand:
        // it is kept, and the groups read before the problem stay.
        msglog_add("group library %s: read failed after %zu groups (%s); the file is kept\n", name.c_str(),
            m_entries.size(), e.what());
        m_keepFile = true;
        return LoadResult::Damaged;
    }
    return LoadResult::Loaded;
}

bool GroupLibrary::Save(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::error_code error;
    // The file may be gone by now, for instance when an earlier attempt renamed it and then failed
    // to write. Nothing is left to move aside then, and saving goes on.
    if (m_keepFile && std::filesystem::exists(path, error)) {
        if (!m_changed) {
            msglog_add(
                "group library %s: not loaded fully and unchanged; the file is left alone\n", name.c_str());
            return true;
        }
        std::filesystem::path backup = path;
        backup += ".bak";
        // Replaces an earlier backup of the same name. If it fails, nothing is written, so the
        // groups that were not read stay in the old file.
        std::filesystem::rename(path, backup, error);
        if (error) {
            msglog_add("group library %s: cannot keep the old file as %s (%s); not saved\n", name.c_str(),
                backup.string().c_str(), error.message().c_str());
            return false;
        }
        msglog_add("group library %s: the old file, not loaded fully, is kept as %s\n", name.c_str(),
            backup.string().c_str());
    }

    std::filesystem::create_directories(path.parent_path(), error);
    AtomicFile file(path);
    if (file.failed()) {
        msglog_add("group library %s: %s\n", name.c_str(), file.result().error.c_str());
        return false;
    }
    try {
        Archive ar = Archive::forWriting(file.stream());
        ar.writeInt32(kFileVersion);
        ar.writeInt32(static_cast<int32_t>(m_entries.size()));
        for (const GroupEntry& entry : m_entries) {
            ar.writeString(entry.name);
            entry.group->Serialize(ar, kFileVersion);
        }
        // Closed inside the try, so that an exception from closing also counts as a failed write,
        // and before the commit below.
        ar.close();
    } catch (const std::exception& e) {
        msglog_add("group library %s: write failed (%s)\n", name.c_str(), e.what());
        return false;
    }
    const FileResult committed = file.commit();
    if (!committed) {
        msglog_add("group library %s: %s\n", name.c_str(), committed.error.c_str());
        return false;
    }
    // Cleared only after the commit: a failed save leaves both flags set as they were, and the
    // next attempt decides in the same way.
    m_keepFile = false;
    m_changed = false;
    return true;
}

// Takes over the group; null is ignored. Duplicate names are not refused here, so a caller that
// wants unique names asks HasName first.
void GroupLibrary::Add(std::string name, std::unique_ptr<Shap> group)
{
    if (!group)
        return;
    if (m_codec.linkImages)
        m_codec.linkImages(*group, m_images);
    m_entries.push_back({ std::move(name), std::move(group) });
    m_changed = true;
}

bool GroupLibrary::Rename(size_t index, std::string name)
{
    if (index >= m_entries.size())
        return false;
    m_entries[index].name = std::move(name);
    m_changed = true;
    return true;
}

bool GroupLibrary::Remove(size_t index)
{
    if (index >= m_entries.size())
        return false;
    Destroy(m_entries[index].group);
    // Later groups move down by one: after removing index 1, the former 2 is at 1, so indexes a
    // caller has stored no longer fit.
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    m_changed = true;
    return true;
}

// Compares exactly, including upper and lower case.
bool GroupLibrary::HasName(std::string_view name) const
{
    return std::any_of(
        m_entries.begin(), m_entries.end(), [&](const GroupEntry& e) { return e.name == name; });
}

// Leaves the flags and images alone; Load resets those itself.
void GroupLibrary::Free()
{
    for (GroupEntry& entry : m_entries)
        Destroy(entry.group);
    m_entries.clear();
}

} // namespace kv
