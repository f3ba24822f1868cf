#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using kv::AtomicFile;

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

size_t EntryCount(const std::filesystem::path& folder)
{
    return size_t(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace

TEST(AtomicFile, CommitReplacesTheTargetOnlyThen)
{
    kvtest::TempDir dir;
    const auto target = dir / "f.bin";
    {
        std::ofstream(target) << "old";
    }

    {
        AtomicFile file(target);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.temporaryPath().parent_path(), dir.path());
        std::fputs("new", file.file());
        std::fflush(file.file());
        EXPECT_EQ(ReadText(target), "old") << "the target is untouched while writing";
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(ReadText(target), "new");

    {
        AtomicFile abandoned(target);
        std::fputs("half", abandoned.file());
    }
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "the abandoned temporary file is removed";
}

TEST(AtomicFile, MissingFolderGivesNoFile)
{
    kvtest::TempDir dir;
    AtomicFile file(dir / "missing" / "f.bin");
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.commit());
}
