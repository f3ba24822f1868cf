// The whole-movie operations of a document as its objects and markers see
// them: move, scale, split, cut and append. Operations that write sound files
// keep a copy of the objects aside and put it back when a file could not be
// written, so a folder that cannot be written leaves the objects as they were
// (the objects stay the same objects when it succeeds).
#include "objects/document_objects_impl.h"

#include "objects/s_sound_a.h"
#include "objects/shap.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <system_error>

namespace kv {
namespace {

bool IsSound(const Shap& object)
{
    return object.type == SHAP_SOUND;
}

void RemoveFiles(const std::vector<std::filesystem::path>& files)
{
    for (const auto& path : files) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
}

// The objects and pictures of a container as they were before an operation
// that may fail, and its file lists' lengths.
class Rollback {
public:
    explicit Rollback(ShapList& shapes)
        : m_shapes(shapes)
        , m_obsolete(shapes.obsoleteFiles.size())
        , m_new(shapes.newFiles.size())
    {
        m_saved.CopyFrom(shapes);
    }
    // Deletes the files written since and puts the saved content back.
    void restore()
    {
        RemoveFiles({ m_shapes.newFiles.begin() + std::ptrdiff_t(m_new), m_shapes.newFiles.end() });
        m_shapes.newFiles.resize(m_new);
        m_shapes.obsoleteFiles.resize(m_obsolete);
        std::swap(m_shapes.objects, m_saved.objects);
        std::swap(m_shapes.images, m_saved.images);
    }

private:
    ShapList& m_shapes;
    ShapList m_saved;
    size_t m_obsolete;
    size_t m_new;
};

std::string SoundFolderError(const std::filesystem::path& folder)
{
    return "The sound files could not be written into the folder \"" + ShownName(folder.string()) + "\".";
}

} // namespace

void DocumentObjectsImpl::moveObjects(int32_t dx, int32_t dy)
{
    // Sounds have no place on the canvas; their corners keep saying so.
    for (auto& object : m_shapes.objects)
        if (!IsSound(*object))
            object->Move(dx, dy);
}

void DocumentObjectsImpl::scaleObjects(double sx, double sy)
{
    for (auto& object : m_shapes.objects)
        if (!IsSound(*object))
            object->Scale(sx, sy);
}

bool DocumentObjectsImpl::splitObjects(
    DocumentObjects& target, const std::filesystem::path& folder, uint32_t p, bool former, std::string& error)
{
    auto* into = dynamic_cast<DocumentObjectsImpl*>(&target);
    if (!into) {
        error = "The objects cannot be split into this document.";
        return false;
    }
    Rollback rollback(m_shapes);
    ShapList part;
    if (!part.SplitAt(folder, m_shapes, p, former ? 1 : 0)) {
        rollback.restore();
        error = SoundFolderError(folder);
        return false;
    }
    into->m_shapes.AppendFrom(part);
    return true;
}

bool DocumentObjectsImpl::cutObjects(
    const std::filesystem::path& folder, uint32_t from, uint32_t to, uint32_t start, std::string& error)
{
    Rollback rollback(m_shapes);
    if (!m_shapes.CutTimeRange(folder, from, to, start)) {
        rollback.restore();
        error = SoundFolderError(folder);
        return false;
    }

    const int64_t spanStart = int64_t(start) + from, spanEnd = int64_t(start) + to;
    const int32_t d = int32_t(to - from);
    for (auto& marker : m_markers) {
        if (marker->kind != ACTION_EVENTS)
            continue;
        for (auto& event : marker->events) {
            if (event->kind != EVENT_GOTOFRAME)
                continue;
            const int64_t target = int64_t(start) + 100 * int64_t(event->value);
            if (target >= spanEnd)
                event->value = std::max(0, event->value - d / 100);
            else if (target >= spanStart)
                event->value = int32_t(from / 100);
        }
    }
    std::erase_if(m_markers, [&](const auto& marker) {
        const int64_t t = uint32_t(marker->time);
        return t >= spanStart && t <= spanEnd;
    });
    for (auto& marker : m_markers)
        if (int64_t(uint32_t(marker->time)) > spanEnd)
            marker->time -= d;
    return true;
}

void DocumentObjectsImpl::appendObjects(
    const DocumentObjects& other, uint32_t timeShift, int32_t dx, int32_t dy)
{
    const auto* source = dynamic_cast<const DocumentObjectsImpl*>(&other);
    if (!source)
        return;
    ShapList copy;
    copy.CopyFrom(source->m_shapes);
    // Click sounds are made again from the merged track.
    for (auto it = copy.objects.begin(); it != copy.objects.end();) {
        Shap& object = **it;
        if (IsSound(object) && static_cast<SSoundA&>(object).generated) {
            object.ReleaseResources();
            it = copy.objects.erase(it);
            continue;
        }
        object.startTime = int32_t(uint32_t(object.startTime) + timeShift);
        object.endTime = int32_t(uint32_t(object.endTime) + timeShift);
        if (!IsSound(object))
            object.Move(dx, dy);
        ++it;
    }
    m_shapes.AppendFrom(copy);
}

} // namespace kv
