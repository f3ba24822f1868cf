#include "objects/document_objects_impl.h"

#include "objects/s_sound_a.h"
#include "platform/archive.h"

#include <algorithm>
#include <new>

namespace kv {

void DocumentObjectsImpl::serializeObjects(Archive& ar, int32_t version)
{
    m_shapes.Serialize(ar, version);
}

void DocumentObjectsImpl::serializeActions(Archive& ar, int32_t version)
{
    if (ar.isStoring()) {
        ar.writeInt32(int32_t(m_markers.size()));
        for (const auto& marker : m_markers)
            marker->Serialize(ar, version);
        return;
    }
    // Each marker joins the list once it is read whole, so a file that ends
    // early keeps the markers before the damage.
    const int32_t count = ar.readInt32();
    for (int32_t i = 0; i < count; ++i) {
        auto marker = std::make_unique<SAction>();
        marker->Serialize(ar, version);
        m_markers.push_back(std::move(marker));
    }
}

std::unique_ptr<DocumentObjects> DocumentObjectsImpl::clone() const
{
    try {
        auto copy = std::make_unique<DocumentObjectsImpl>();
        copy->m_shapes.CopyFrom(m_shapes);
        for (const auto& marker : m_markers)
            copy->m_markers.push_back(marker->Clone());
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DocumentObjectsImpl::clear()
{
    m_history.Clear();
    m_shapes.RemoveAll();
    m_markers.clear();
}

uint32_t DocumentObjectsImpl::latestObjectTime() const
{
    int32_t latest = 0;
    for (const auto& object : m_shapes.objects)
        latest = std::max({ latest, object->startTime, object->endTime });
    return uint32_t(latest);
}

void DocumentObjectsImpl::replaceClickSounds(const std::vector<ClickSound>& sounds)
{
    for (auto it = m_shapes.objects.begin(); it != m_shapes.objects.end();) {
        const auto* sound = (*it)->type == SHAP_SOUND ? static_cast<const SSoundA*>(it->get()) : nullptr;
        if (sound && sound->generated) {
            (*it)->ReleaseResources();
            it = m_shapes.objects.erase(it);
        } else {
            ++it;
        }
    }
    for (const ClickSound& click : sounds) {
        auto sound = std::make_unique<SSoundA>(int32_t(click.time), int32_t(click.time));
        sound->fileName = click.file;
        sound->generated = 1;
        m_shapes.AddLast(std::move(sound));
    }
}

void DocumentObjectsImpl::deleteObsoleteFiles(const std::filesystem::path& folder)
{
    m_shapes.SaveSucceeded(folder);
}

std::vector<std::string> DocumentObjectsImpl::filesInUse() const
{
    std::vector<std::string> names = m_shapes.NamedFiles();
    for (const auto& path : m_shapes.obsoleteFiles)
        names.push_back(path.filename().string());
    names.insert(names.end(), m_shapes.heldFiles.begin(), m_shapes.heldFiles.end());
    return names;
}

void installProjectObjects()
{
    setDocumentObjectsFactory([] { return std::make_unique<DocumentObjectsImpl>(); });
}

} // namespace kv
