/*
 * Tests Profile, which keeps typed values by section and name in an INI file and gives the
 * caller's default for what is missing or of another kind. Values written by one Profile are read
 * back by a second one or from the raw file, and text written by hand is read through a Profile.
 * Other tests put something unusable at the settings path, or replace the file behind an open
 * Profile, where sync() or the next write has to notice. The last one swaps the profile that
 * profile() returns for a scoped one.
 */
#include "platform/profile.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/unwritten_fifo.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

namespace kv {
namespace {

TEST(Profile, ValuesRoundTripThroughTheFile)
{
    kvtest::TempDir dir;
    const std::vector<uint8_t> one = { 0x00, 0xFF, 0x10, 0x0A, 0x0D, 0x2C, 0x40, 0x7F };
    {
        // This scope ends the first Profile before the second opens the file, so the values below
        // cannot come from its memory.
        Profile p(dir / "Kelvo.ini");
        EXPECT_TRUE(p.WriteProfileInt(kProfileApplication, "capture_rate", 12));
        // As an int this is negative, -16776961; it has to come back with the same 32 bits.
        EXPECT_TRUE(p.WriteProfileInt(kProfileConfig, "rect_fcolor", int(0xFF0000FFu)));
        EXPECT_TRUE(p.WriteProfileInt(kProfileConfig, "min", std::numeric_limits<int>::min()));
        EXPECT_TRUE(p.WriteProfileString(kProfileConfig, "text_fName", "Liberation Sans"));
        // Comma, quotes, equals sign, semicolon and @ can mean something in INI text, so they must
        // be quoted or escaped on the way to the file.
        EXPECT_TRUE(p.WriteProfileString(kProfileConfig, "tricky", "a, b = \"c\" ; @d \xC3\xA9"));
        EXPECT_TRUE(p.WriteProfileString(kProfileConfig, "empty", ""));
        EXPECT_TRUE(p.WriteProfileBinary(kProfileApplication, "one", one));
        EXPECT_TRUE(p.WriteProfileDouble(kProfileConfig, "speed", 0.1));
    }
    // A second profile over the same file reads what the first wrote.
    Profile p(dir / "Kelvo.ini");
    EXPECT_EQ(p.GetProfileInt(kProfileApplication, "capture_rate", 5), 12);
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "rect_fcolor", 0), int(0xFF0000FFu));
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(p.GetProfileString(kProfileConfig, "text_fName", "Arial"), "Liberation Sans");
    EXPECT_EQ(p.GetProfileString(kProfileConfig, "tricky", ""), "a, b = \"c\" ; @d \xC3\xA9");
    EXPECT_EQ(p.GetProfileString(kProfileConfig, "empty", "default"), "");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(p.GetProfileBinary(kProfileApplication, "one", bytes));
    EXPECT_EQ(bytes, one);
    // Compared exactly, so the file must hold enough digits of 0.1 to give back the same double.
    EXPECT_EQ(p.GetProfileDouble(kProfileConfig, "speed", 1.0), 0.1);
    // Sections are apart.
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "capture_rate", 5), 5);
}

TEST(Profile, MissingOrWrongKindGivesTheDefault)
{
    kvtest::TempDir dir;
    std::ofstream(dir / "Kelvo.ini") << "[config]\n"
                                        "word=abc\n"
                                        "huge=99999999999\n"
                                        "unsigned=4294967295\n"
                                        "list=a, b\n"
                                        "blob=@ByteArray(xyz)\n";
    Profile p(dir / "Kelvo.ini");
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "missing", 7), 7);
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "word", 7), 7);
    // 99999999999 fits neither a signed nor an unsigned 32-bit number, so it is refused rather
    // than cut; 4294967295 below fits the unsigned range and reads as the int with the same bits,
    // -1.
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "huge", 7), 7);
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "unsigned", 7), -1);
    EXPECT_EQ(p.GetProfileInt(kProfileConfig, "blob", 7), 7);
    EXPECT_EQ(p.GetProfileDouble(kProfileConfig, "word", 2.5), 2.5);
    EXPECT_EQ(p.GetProfileString(kProfileConfig, "blob", "d"), "d");
    // QSettings takes an unquoted comma as a list separator, so this value is a list and no
    // string.
    EXPECT_EQ(p.GetProfileString(kProfileConfig, "list", "d"), "d");
    EXPECT_EQ(p.GetProfileString(kProfileApplication, "word", "d"), "d");
    std::vector<uint8_t> bytes = { 1 };
    EXPECT_FALSE(p.GetProfileBinary(kProfileConfig, "word", bytes));
    EXPECT_FALSE(p.GetProfileBinary(kProfileConfig, "missing", bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t> { 1 });
    EXPECT_TRUE(p.GetProfileBinary(kProfileConfig, "blob", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 'x', 'y', 'z' }));
}

TEST(Profile, UserProfileIsMorvaneKelvoIniInTheConfigFolder)
{
    kvtest::TempDir home;
    // Must come before the Profile is made: its default constructor takes the folder from this
    // QSettings path.
    QSettings::setPath(
        QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(home.path().string()));
    Profile p;
    EXPECT_EQ(p.fileName(), home / "MORVANE" / "Kelvo.ini");
    EXPECT_TRUE(p.WriteProfileString(kProfileConfig, "vertion", "2.5 build 0001"));
    // The Profile is still alive here, so the write itself must have reached the disk, not a later
    // sync or the destructor.
    std::ifstream in(home / "MORVANE" / "Kelvo.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[config]\nvertion=2.5 build 0001\n");
}

// A settings file that is a FIFO or a folder is never read: it is moved
// aside and the profile starts with its defaults. Where it cannot be moved
// (a folder the user may not write), the profile keeps nothing.
TEST(Profile, ASettingsFileThatIsNoRegularFileIsSetAside)
{
    for (const bool movable : { true, false }) {
        SCOPED_TRACE(movable ? "movable" : "in a folder that may not change");
        if (!movable && ::geteuid() == 0)
            continue; // the folder's permissions do not hold for root
        for (const char* kind : { "fifo", "folder" }) {
            SCOPED_TRACE(kind);
            kvtest::TempDir dir;
            const auto file = dir / "MORVANE" / "Kelvo.ini";
            std::optional<kvtest::UnwrittenFifo> fifo;
            if (std::string(kind) == "fifo") {
                fifo.emplace(file);
                ASSERT_TRUE(fifo->made());
            } else {
                std::filesystem::create_directories(file);
            }
            // Mode 0500 leaves the folder readable but takes away the right to rename or create
            // entries in it.
            if (!movable)
                ::chmod(file.parent_path().c_str(), 0500);
            std::unique_ptr<Profile> p;
            // Opening a FIFO for reading can block until a writer comes, so the constructor is
            // wrapped in a callable that the FIFO helper can run and watch.
            auto make = [&] { p = std::make_unique<Profile>(file); };
            if (fifo)
                ASSERT_TRUE(fifo->returnsWithoutAWriter(make));
            else
                make();
            ASSERT_TRUE(p->setAside());
            EXPECT_EQ(p->setAside()->file, file);
            EXPECT_EQ(p->GetProfileInt(kProfileConfig, "x", 7), 7);
            const bool written = p->WriteProfileInt(kProfileConfig, "x", 1);
            if (movable) {
                EXPECT_EQ(p->setAside()->movedTo, std::filesystem::path(file.string() + ".aside"));
                EXPECT_TRUE(std::filesystem::exists(p->setAside()->movedTo));
                EXPECT_TRUE(written);
                EXPECT_TRUE(std::filesystem::is_regular_file(file));
            } else {
                EXPECT_TRUE(p->setAside()->movedTo.empty());
                EXPECT_FALSE(written);
            }
            ::chmod(file.parent_path().c_str(), 0700);
            // Needs the 0700 just restored: entries cannot be deleted from a folder without write
            // permission.
            std::filesystem::remove_all(dir / "MORVANE");
        }
    }
}

TEST(Profile, UnwritableFileReportsFailure)
{
    kvtest::TempDir dir;
    std::ofstream(dir / "file");
    // A regular file stands where the folder should be, so the path cannot be made, not even by
    // root.
    Profile p(dir / "file" / "Kelvo.ini");
    EXPECT_FALSE(p.WriteProfileInt(kProfileConfig, "x", 1));
}

// Another process saves the file as a new one with the same size and the same
// modification time, as two saves within one clock tick do.
void saveAsAnotherProcess(const std::filesystem::path& file, const std::string& text)
{
    struct stat before { };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::filesystem::path next = file.string() + ".next";
    std::ofstream(next, std::ios::binary) << text;
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
    // The rename puts a new inode under the old name, while size and modification time match the
    // old file; a check of those two alone would miss the save.
    ASSERT_EQ(std::rename(next.c_str(), file.c_str()), 0);
    struct stat after { };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
}

TEST(Profile, SeesAnotherProcessSaveOfTheSameSizeWithinOneTick)
{
    for (const bool writeFirst : { false, true }) {
        kvtest::TempDir dir;
        const auto file = dir / "Kelvo.ini";
        Profile p(file);
        ASSERT_TRUE(p.WriteProfileInt(kProfileConfig, "ppt_record", 0));
        ASSERT_TRUE(p.sync());

        // As long as the text p saved, with 1 in place of 0; a different length would fail the
        // size check in the helper.
        saveAsAnotherProcess(file, "[config]\nppt_record=1\n");

        if (writeFirst) {
            // Our next save must keep the other process's value, not write
            // back the one we read before.
            ASSERT_TRUE(p.WriteProfileInt(kProfileConfig, "ppt_run", 1));
            std::ifstream saved(file);
            const std::string text { std::istreambuf_iterator<char>(saved), {} };
            EXPECT_NE(text.find("ppt_record=1"), std::string::npos) << text;
        } else {
            ASSERT_TRUE(p.sync());
        }
        EXPECT_EQ(p.GetProfileInt(kProfileConfig, "ppt_record", 0), 1) << "write first: " << writeFirst;
    }
}

TEST(Profile, InstalledProfileIsUsedAndRestored)
{
    Profile* before = &profile();
    {
        kvtest::ScopedProfile scoped;
        EXPECT_EQ(&profile(), &scoped.profile());
        EXPECT_TRUE(profile().WriteProfileInt(kProfileConfig, "swf_ver", 1));
        EXPECT_EQ(scoped.profile().GetProfileInt(kProfileConfig, "swf_ver", 0), 1);
    }
    // Leaving the scope has put the earlier profile back, as the same object.
    EXPECT_EQ(&profile(), before);
}

} // namespace
} // namespace kv
