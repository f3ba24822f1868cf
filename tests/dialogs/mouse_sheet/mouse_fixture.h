// Shared set-up of the mouse-sheet tests: a project document with the
// program's objects in a folder of its own, a program folder with pointer
// pictures and sounds, and a data folder, all in a private folder.
#pragma once

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap_kind_registry.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

namespace kvtest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A w × h picture of one colour: PNG through Qt, TGA (any case of the
// ending) as an uncompressed 32-bit file with straight alpha, top row first.
inline void WritePicture(const fs::path& path, int w, int h, QColor colour)
{
    fs::create_directories(path.parent_path());
    std::string ending = path.extension().string();
    for (char& c : ending)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending != ".tga") {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return;
    }
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    tga[12] = char(w & 0xFF);
    tga[13] = char(w >> 8);
    tga[14] = char(h & 0xFF);
    tga[15] = char(h >> 8);
    tga[16] = 32;
    tga[17] = 0x28; // 8 alpha bits, top row first
    for (int i = 0; i < w * h; ++i)
        tga += std::string { char(colour.blue()), char(colour.green()), char(colour.red()),
            char(colour.alpha()) };
    WriteFile(path, tga);
}

class MouseSheetTest : public ::testing::Test {
protected:
    MouseSheetTest()
    {
        doc.folder = (dir / "project").string();
        doc.name = "project";
        fs::create_directories(doc.folder);
    }
    ~MouseSheetTest() override { kv::setDocumentObjectsFactory(m_previous); }

    kv::ProjectObjects& objects() { return *kv::projectObjectsOf(doc); }
    fs::path projectFolder() const { return doc.folder; }

    TempDir dir;
    FakeAppServices app { dir / "program" };
    ScopedAppServices appScope { app };

private:
    static kv::DocumentObjectsFactory InstallObjects()
    {
        kv::RegisterBuiltinShapKinds();
        kv::DocumentObjectsFactory previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        return previous;
    }
    kv::DocumentObjectsFactory m_previous = InstallObjects();

protected:
    kv::glimpser doc; // made after the factory is installed
};

} // namespace kvtest
