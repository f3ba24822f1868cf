/*
 * Reads the fixture files and builds from them the bytes that a save is expected to produce. The
 * JSON beside a fixture names its saved file and gives the offsets at which that file has to be
 * patched.
 */
#include "support/kvr_fixture_files.h"

#include "platform/archive.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <fstream>

namespace kvtest {

namespace fs = std::filesystem;

fs::path fixtureDir()
{
    return fs::path(KV_TEST_DATA_DIR) / "kvr";
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

QJsonObject readJson(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // Records a test failure but carries on; the caller then gets an empty object.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString hex(std::span<const uint8_t> bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex());
}

std::vector<uint8_t> archiveString(const std::string& text)
{
    kv::Archive ar = kv::Archive::forWriting();
    ar.writeString(text);
    return ar.takeBytes();
}

std::vector<uint8_t> expectedSave(
    const QJsonObject& saved, const fs::path& folder, const std::vector<uint8_t>& arrow)
{
    std::vector<uint8_t> bytes = readBytes(fixtureDir() / saved.value("file").toString().toStdString());
    std::vector<int> arrows;
    for (const QJsonValue& v : saved.value("arrow_cursor_offsets").toArray())
        arrows.push_back(v.toInt());
    // Highest offset first, so that an insertion does not shift the places still to come. With
    // offsets 10 and 50, inserting at 10 first would move the second place by the arrow's length.
    std::sort(arrows.rbegin(), arrows.rend());
    for (int off : arrows)
        bytes.insert(bytes.begin() + off, arrow.begin(), arrow.end());
    const auto placeholder = archiveString(saved.value("folder_placeholder").toString().toStdString());
    const auto replacement = archiveString(folder.string());
    // Counted after the arrows are in, so an arrow inserted before the folder would shift this
    // place.
    const auto at = bytes.begin() + saved.value("folder_offset").toInt();
    EXPECT_TRUE(std::equal(placeholder.begin(), placeholder.end(), at));
    bytes.erase(at, at + std::ptrdiff_t(placeholder.size()));
    // The position is worked out anew because the erase invalidated `at`.
    bytes.insert(
        bytes.begin() + saved.value("folder_offset").toInt(), replacement.begin(), replacement.end());
    return bytes;
}

std::vector<std::string> fixtureNames(bool withCuts)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fixtureDir()))
        if (entry.path().extension() == ".json" && (!withCuts || readJson(entry.path()).contains("cuts")))
            names.push_back(entry.path().stem().string());
    // Directory iteration has no set order; sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kvtest
