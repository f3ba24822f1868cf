#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kv {
namespace {

std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

size_t filesIn(const std::filesystem::path& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(AtomicFile, TargetChangesOnlyOnCommit)
{
    kvtest::TempDir dir;
    auto target = dir / "project.kvr";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    {
        AtomicFile file(target);
        ASSERT_FALSE(file.failed());
        const std::string text = "new content";
        file.write({ reinterpret_cast<const uint8_t*>(text.data()), text.size() });
        EXPECT_EQ(readText(target), "old");
        EXPECT_TRUE(file.commit().ok);
    }
    EXPECT_EQ(readText(target), "new content");
    struct stat st { };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(AtomicFile, DroppedOrFailedSavesLeaveTheOldFile)
{
    kvtest::TempDir dir;
    auto target = dir / "project.kvr";
    std::ofstream(target) << "old";
    {
        AtomicFile file(target);
        Archive ar = Archive::forWriting(file.stream());
        ar.writeInt32(42);
        ar.close();
        // Dropped without commit: an interrupted save.
    }
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    AtomicFile missingFolder(dir / "no-such-folder" / "x.kvr");
    EXPECT_TRUE(missingFolder.failed());
    EXPECT_FALSE(missingFolder.commit().ok);
    EXPECT_FALSE(missingFolder.result().error.empty());
}

} // namespace
} // namespace kv
