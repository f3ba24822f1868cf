// The desktop entry and what the install target puts where a desktop looks
// for programs, entries and icons.
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> entryKeys(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line[0] != '#')
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The program's run path as readelf shows it ("[a:b]" without brackets);
// "-" when it has none.
[[maybe_unused]] std::string runPathOf(const fs::path& program)
{
    const kvtest::ProcessResult r = kvtest::runProcess({ "readelf", "-d", program.string() });
    for (const char* tag : { "(RUNPATH)", "(RPATH)" }) {
        const size_t at = r.out.find(tag);
        if (at == std::string::npos)
            continue;
        const size_t open = r.out.find('[', at), close = r.out.find(']', open);
        return r.out.substr(open + 1, close - open - 1);
    }
    return "-";
}

TEST(DesktopEntry, PassesTheValidatorWithoutRemarks)
{
    const kvtest::ProcessResult r = kvtest::runProcess(
        { "desktop-file-validate", std::string(KV_SOURCE_DIR) + "/data/desktop/kelvo.desktop" });
    ASSERT_TRUE(r.started) << "desktop-file-validate is missing (Debian desktop-file-utils)";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST(DesktopEntry, InstallPlacesProgramFolderEntryAndIconsWhereTheEntryNamesThem)
{
    kvtest::TempDir prefix;
    const kvtest::ProcessResult r = kvtest::runProcess(
        { KV_CMAKE_COMMAND, "--install", KV_BINARY_DIR, "--prefix", prefix.path().string() },
        std::chrono::minutes(5));
    ASSERT_TRUE(r.ok()) << r.out << r.err;

    const fs::path entry = prefix / "share/applications/kelvo.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(kvtest::runProcess({ "desktop-file-validate", entry.string() }).ok());
    const std::map<std::string, std::string> keys = entryKeys(entry);

    // The icon the entry names exists in the icon theme at every size.
    for (int size : { 48, 64, 128, 256 }) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share/icons/hicolor" / dir / "apps" / (keys.at("Icon") + ".png");
        const QImage picture(QString::fromStdString(icon.string()));
        EXPECT_EQ(picture.size(), QSize(size, size)) << icon;
    }

    // The program folder holds the pictures, but none of the build's own files.
    const fs::path data = prefix / "share/kelvo";
    EXPECT_TRUE(fs::exists(data / "splash.jpg"));
    EXPECT_TRUE(fs::exists(data / "ui3/main_toolbar.png"));
    EXPECT_TRUE(fs::exists(data / "ui3/16x16/340.png"));
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(data)) {
        EXPECT_NE(f.path().extension(), ".cmake") << f.path();
        EXPECT_NE(f.path().extension(), ".desktop") << f.path();
    }

    // The program the entry starts is the installed one.
    const std::string exec = keys.at("Exec").substr(0, keys.at("Exec").find(' '));
    EXPECT_EQ(exec, keys.at("TryExec"));
    EXPECT_TRUE(fs::exists(prefix / "bin" / exec));
    // The program finds its input hook library through its run path, and
    // neither the installed nor the built program looks for libraries in
    // whatever folder it is started from (an empty run-path entry).
    EXPECT_TRUE(
        fs::exists(prefix / "lib/kelvo/libkvsys.so") || fs::exists(prefix / "lib64/kelvo/libkvsys.so"));
    for (const fs::path& program : { prefix / "bin" / exec, fs::path(KV_GUI_PROGRAM) }) {
        const std::string path = runPathOf(program);
        EXPECT_EQ(path.find("::"), std::string::npos) << program << ": " << path;
        EXPECT_NE(path.front(), ':') << program << ": " << path;
        EXPECT_NE(path.back(), ':') << program << ": " << path;
    }
    EXPECT_NE(runPathOf(prefix / "bin" / exec).find("$ORIGIN/../lib"), std::string::npos);
}

} // namespace
