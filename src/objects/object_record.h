// One object as the project file writes it in a list: its kind code, then its
// own record (every field, at the current file version). The clipboard's
// payload and the undo steps keep objects this way. GUI thread only (objects
// are created).
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class Archive;
class Shap;

void WriteObjectRecord(Archive& ar, const Shap& object);
// The object of an entry whose kind code was read, of that kind: null for a
// code no kind registered. Throws ArchiveException for a damaged record.
std::unique_ptr<Shap> ReadObjectRecord(Archive& ar, uint8_t code);

} // namespace kv
