#include "views/undo/undo_list.h"

#include "objects/shap.h"
#include "objects/shap_list.h"

namespace kv {

int32_t g_undoSerial = 0;

namespace {

Shap* FindById(const ShapList& objects, uint64_t id)
{
    for (const auto& object : objects.objects)
        if (object->objectId() == id)
            return object.get();
    return nullptr;
}

void Destroy(std::unique_ptr<Shap> object)
{
    if (object)
        object->ReleaseResources();
}

} // namespace

UndoList::~UndoList()
{
    Clear();
}

void UndoList::RecordRemoval(int32_t serial, std::unique_ptr<Shap> object)
{
    if (!object)
        return;
    UndoRecord record;
    record.serial = serial;
    record.kind = UNDO_REMOVED;
    record.objectId = object->objectId();
    record.object = std::move(object);
    m_records.push_back(std::move(record));
}

void UndoList::RecordMove(int32_t serial, const Shap& object, int32_t dx, int32_t dy)
{
    UndoRecord record;
    record.serial = serial;
    record.kind = UNDO_MOVED;
    record.dx = dx;
    record.dy = dy;
    record.objectId = object.objectId();
    m_records.push_back(std::move(record));
}

void UndoList::RecordReshape(int32_t serial, const Shap& object, const Shap& before)
{
    UndoRecord record;
    record.serial = serial;
    record.kind = UNDO_RESHAPED;
    record.objectId = object.objectId();
    record.object = before.Clone();
    m_records.push_back(std::move(record));
}

UndoList::Result UndoList::Undo(const ShapList& objects, const Restore& restore)
{
    Result result;
    if (m_records.empty())
        return result;
    const int32_t serial = m_records.back().serial;
    const int32_t kind = m_records.back().kind;
    while (!m_records.empty() && m_records.back().serial == serial && m_records.back().kind == kind) {
        UndoRecord record = std::move(m_records.back());
        m_records.pop_back();
        if (record.kind == UNDO_REMOVED) {
            Shap* object = record.object.get();
            if (restore) {
                restore(std::move(record.object));
                result.restored.push_back(object);
            } else {
                Destroy(std::move(record.object));
            }
        } else if (Shap* object = FindById(objects, record.objectId)) {
            if (record.kind == UNDO_RESHAPED)
                object->TakeShapeOf(*record.object);
            else
                object->Move(record.dx, record.dy);
            result.moved.push_back(object);
        }
        Destroy(std::move(record.object));
    }
    return result;
}

void UndoList::Clear()
{
    for (UndoRecord& record : m_records)
        Destroy(std::move(record.object));
    m_records.clear();
}

} // namespace kv
