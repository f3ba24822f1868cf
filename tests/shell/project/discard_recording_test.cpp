#include "shell/project/discard_recording.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A recording named after an existing folder of the user's: only the files
// the recording made go, and the folder stays because it is not empty.
TEST(DiscardNewRecording, KeepsEveryFileTheRecordingDidNotCreate)
{
    kvtest::TempDir root;
    const fs::path folder = root / "Demo";
    Touch(folder / "notes.txt");
    Touch(folder / "Demo.kvr.old");
    Touch(folder / "Demo.kvr");
    Touch(folder / "Demo.wav");
    Touch(root / "elsewhere.txt");

    const DiscardResult result = DiscardNewRecording(folder,
        { (folder / "Demo.kvr").string(), (folder / "Demo.wav").string(), folder.string(),
            (root / "elsewhere.txt").string(), (folder / "../elsewhere.txt").string() });

    EXPECT_FALSE(fs::exists(folder / "Demo.kvr"));
    EXPECT_FALSE(fs::exists(folder / "Demo.wav"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "Demo.kvr.old"));
    EXPECT_TRUE(fs::exists(root / "elsewhere.txt")) << "a listed file outside the project folder stays";
    EXPECT_TRUE(fs::is_directory(folder)) << "a folder that still holds files stays";
    EXPECT_EQ(result.removed.size(), 2u);
}

TEST(DiscardNewRecording, RemovesTheFolderItMadeOnceEmptyAndOnlyThat)
{
    kvtest::TempDir root;
    const fs::path made = root / "New";
    Touch(made / "New.kvr");
    Touch(made / "sub" / "New_1.wav");
    DiscardNewRecording(made,
        { made.string(), (made / "New.kvr").string(), (made / "sub").string(),
            (made / "sub/New_1.wav").string() });
    EXPECT_FALSE(fs::exists(made)) << "a new recording discarded leaves no folder behind";

    // A folder that existed before the recording is not listed: it stays,
    // even when the recording's files were all it held.
    const fs::path existing = root / "Existing";
    Touch(existing / "Existing.kvr");
    DiscardNewRecording(existing, { (existing / "Existing.kvr").string() });
    EXPECT_TRUE(fs::is_directory(existing));
    EXPECT_TRUE(fs::is_empty(existing));
}

TEST(DiscardNewRecording, ALinkGoesAsALinkAndItsTargetStays)
{
    kvtest::TempDir root;
    const fs::path folder = root / "Rec";
    Touch(root / "precious.txt");
    fs::create_directories(folder);
    fs::create_symlink(root / "precious.txt", folder / "Rec.wav");
    DiscardNewRecording(folder, { (folder / "Rec.wav").string() });
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "Rec.wav")));
    EXPECT_TRUE(fs::exists(root / "precious.txt"));
}

} // namespace
} // namespace kv
