#include "export/cached_mp3.h"

#include "export_test_project.h"
#include "objects/s_sound_a.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path)
{
    std::ofstream(path) << "bytes";
}

void addSound(glimpser& doc, const std::string& fileName)
{
    auto sound = std::make_unique<SSoundA>(0, 1000);
    sound->fileName = fileName;
    kvtest::testObjects(doc).shapes.AddLast(std::move(sound));
}

TEST(DeleteCachedMp3Files, DeletesOnlyTheCachesOfTheProjectsSoundsInItsFolder)
{
    kvtest::ScopedTestObjects objects;
    kvtest::TempDir root;
    const fs::path folder = root / "project";
    fs::create_directories(folder / "sub");
    glimpser doc;
    doc.folder = folder.string();

    // The cache of a recorded sound goes.
    addSound(doc, "voice.wav");
    touch(folder / "voice.wav");
    touch(folder / "voice.mp3");
    // A sound whose own file is an MP3 keeps it.
    addSound(doc, "music.mp3");
    touch(folder / "music.mp3");
    // A file that another sound names is that sound's, not a cache.
    addSound(doc, "clip.wav");
    addSound(doc, "clip.mp3");
    touch(folder / "clip.mp3");
    // Names with a folder part never lead outside the project folder.
    addSound(doc, "../outside.wav");
    addSound(doc, "sub/inner.wav");
    touch(root / "outside.mp3");
    touch(folder / "sub" / "inner.mp3");
    // A folder in the cache's place is not a file to delete.
    addSound(doc, "dir.wav");
    fs::create_directory(folder / "dir.mp3");

    EXPECT_EQ(DeleteCachedMp3Files(doc), 1);
    EXPECT_FALSE(fs::exists(folder / "voice.mp3"));
    for (const fs::path& kept : { folder / "voice.wav", folder / "music.mp3", folder / "clip.mp3",
             root / "outside.mp3", folder / "sub" / "inner.mp3", folder / "dir.mp3" })
        EXPECT_TRUE(fs::exists(kept)) << kept;
    // Nothing left to delete the second time.
    EXPECT_EQ(DeleteCachedMp3Files(doc), 0);
}

} // namespace
} // namespace kv
