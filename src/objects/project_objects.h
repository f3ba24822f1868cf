// ProjectObjects: the objects layer's side of a document's DocumentObjects:
// the object container and the timeline markers, for the code above the core
// (the exports) that needs them by their own types.
//
// The objects layer's document-objects class implements it; a document whose
// objects do not (the core's empty default) has no objects or markers.
// Used by the thread that uses the document.
#pragma once

#include "core/document/document_objects.h"
#include "core/document/glimpser.h"
#include "objects/s_action.h"
#include "objects/shap_list.h"

#include <memory>
#include <vector>

namespace kv {

class ObjectHistory;

class ProjectObjects : public DocumentObjects {
public:
    virtual ShapList& Shapes() = 0;
    // The timeline markers in ascending time order.
    virtual std::vector<std::unique_ptr<SAction>>& Markers() = 0;
    // The undo and redo steps of the objects; null for objects without them.
    virtual ObjectHistory* History() { return nullptr; }
};

// The document's objects when they are the objects layer's; null otherwise.
inline ProjectObjects* projectObjectsOf(const glimpser& document)
{
    return dynamic_cast<ProjectObjects*>(document.objects.get());
}

} // namespace kv
