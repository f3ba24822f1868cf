// The project-file fixtures of tests/data/kvr (written by
// tests/tools/kvr_fixtures.py; README.md there describes them): finding them,
// reading their files and expectations, and the bytes a save of a loaded
// fixture must write. Shared by the document's tests (fake objects) and the
// objects layer's tests (the program's own objects).
#pragma once

#include "core/document/cursor_item.h"
#include "platform/archive.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kvtest {

std::filesystem::path fixtureDir();
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
QJsonObject readJson(const std::filesystem::path& path);
QString hex(std::span<const uint8_t> bytes);
// The bytes of the text as an archive string.
std::vector<uint8_t> archiveString(const std::string& text);

// The built-in arrow's cursor record without its has-replacement byte.
inline std::vector<uint8_t> arrowHead()
{
    kv::cursor_item arrow = kv::cursor_item::arrow();
    kv::Archive ar = kv::Archive::forWriting();
    arrow.serialize(ar);
    std::vector<uint8_t> bytes = ar.takeBytes();
    bytes.pop_back();
    return bytes;
}

// The bytes a save must write: the fixture's saved file with `arrowHead` (the
// built-in arrow's cursor record without its has-replacement byte) put in at
// the arrow offsets and the loaded folder in place of the placeholder.
std::vector<uint8_t> expectedSave(
    const QJsonObject& saved, const std::filesystem::path& folder, const std::vector<uint8_t>& arrowHead);

// The fixtures' names, sorted; with cuts: only the complete files, whose cuts are listed.
std::vector<std::string> fixtureNames(bool withCuts);

} // namespace kvtest
