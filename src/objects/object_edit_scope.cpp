/*
 * Brackets an edit between Open and Close of an object history, from construction to destruction.
 * HistoryOf yields null when the document or its objects are missing, and a null history turns
 * both ends into no-ops.
 */
#include "objects/object_edit_scope.h"

#include "objects/object_history.h"
#include "objects/project_objects.h"

namespace kv {

ObjectHistory* HistoryOf(const glimpser* document)
{
    ProjectObjects* objects = document ? projectObjectsOf(*document) : nullptr;
    return objects ? objects->History() : nullptr;
}

ObjectEditScope::ObjectEditScope(glimpser* document, const char* name)
    : ObjectEditScope(HistoryOf(document), name)
{
}

ObjectEditScope::ObjectEditScope(ObjectHistory* history, const char* name)
    : m_history(history)
{
    if (m_history)
        m_history->Open(name);
}

ObjectEditScope::~ObjectEditScope()
{
    if (m_history)
        m_history->Close();
}

} // namespace kv
