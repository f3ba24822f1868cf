/*
 * Stores an object as a kind byte followed by its fields, and rebuilds it by letting the registry
 * create an empty object that Serialize then fills.
 */
#include "objects/object_record.h"

#include "core/document/archive_version.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "platform/archive.h"

namespace kv {

void WriteObjectRecord(Archive& ar, const Shap& object)
{
    ar.writeByte(object.type);
    // Writing only reads the object; Serialize is shared with reading.
    const_cast<Shap&>(object).Serialize(ar, kCurrentFileVersion);
}

std::unique_ptr<Shap> ReadObjectRecord(Archive& ar, uint8_t code)
{
    const ShapKindHooks* hooks = FindShapKind(code);
    if (!hooks || !hooks->create)
        return nullptr;
    std::unique_ptr<Shap> object = hooks->create();
    // The caller has already consumed the kind byte, so the type comes from the argument.
    object->type = code;
    try {
        object->Serialize(ar, kCurrentFileVersion);
    } catch (...) {
        object->ReleaseResources();
        throw;
    }
    return object;
}

} // namespace kv
