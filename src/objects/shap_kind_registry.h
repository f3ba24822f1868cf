// The object kinds the container can read, by kind code. Each kind registers
// how to create an empty object of it and, when it uses picture items or
// sound files, how to find them; the container calls these without knowing
// the kind. RegisterBuiltinShapKinds (object_kinds.cpp) registers every kind
// of this library; it runs before the first lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Shap;
class ShapList;

struct ShapKindHooks {
    // A new object of the kind with times (0, 0). Required.
    std::unique_ptr<Shap> (*create)() = nullptr;
    // Points the object's pictures at items of the container, found by name
    // (ShapList::FindImageItemByName); pictures without an item there stay
    // without one.
    void (*linkImages)(Shap& object, ShapList& container) = nullptr;
    // Marks every item the object uses: item->used = true and one more in
    // item->useCount.
    void (*markImages)(Shap& object) = nullptr;
    // Appends the plain names of the files in the project folder that the
    // object uses (sound files).
    void (*namedFiles)(const Shap& object, std::vector<std::string>& names) = nullptr;
    // Makes the object use the file `to` wherever it used the file `from`
    // (plain names, as namedFiles gives them).
    void (*renameFile)(Shap& object, const std::string& from, const std::string& to) = nullptr;
};

// Registers or replaces the hooks of a kind code.
void RegisterShapKind(uint8_t code, const ShapKindHooks& hooks);
// Null for a code nothing registered.
const ShapKindHooks* FindShapKind(uint8_t code);

// Registers the kinds of this library (defined in object_kinds.cpp).
void RegisterBuiltinShapKinds();

} // namespace kv
