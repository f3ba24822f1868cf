/*
 * Maps every possible kind byte to a slot of hooks; the first lookup registers the built-in kinds
 * once, and an entry without a create function is reported as unregistered.
 */
#include "objects/shap_kind_registry.h"

#include <array>
#include <mutex>
#include <optional>

namespace kv {

namespace {

std::array<std::optional<ShapKindHooks>, 256>& Table()
{
    // Built on first use, so registration during static initialisation finds it ready.
    static std::array<std::optional<ShapKindHooks>, 256> table;
    return table;
}

void EnsureBuiltins()
{
    static std::once_flag once;
    std::call_once(once, RegisterBuiltinShapKinds);
}

} // namespace

void RegisterShapKind(uint8_t code, const ShapKindHooks& hooks)
{
    Table()[code] = hooks;
}

const ShapKindHooks* FindShapKind(uint8_t code)
{
    EnsureBuiltins();
    const auto& entry = Table()[code];
    return entry && entry->create ? &*entry : nullptr;
}

} // namespace kv
