/*
 * Checks the process-wide services reached through appServices(): standard folders, text
 * translation and message boxes. The folder tests run against the default services and steer them
 * by environment variables and the profile, with temporary folders in place of the user's own. The
 * others install a FakeAppServices through a scoped guard, which puts the earlier services back
 * when it ends. A fake must therefore be declared before its guard and outlive it, and its
 * recorded boxes can still be read afterwards.
 */
#include "platform/app_services.h"
#include "platform/profile.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace kv {
namespace {

using kvtest::ScopedEnv;

// Each folder follows its environment variable. The data folder gets a "Kelvo" folder below
// XDG_DATA_HOME, while the other two are taken as given.
TEST(AppServices, DefaultFolders)
{
    kvtest::TempDir dir;
    std::filesystem::create_directory(dir / "tmp");
    ScopedEnv data("XDG_DATA_HOME", dir.path().string());
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    ScopedEnv program("KELVO_PROGRAM_FOLDER", (dir / "program").string());
    EXPECT_EQ(appServices().GetDataFolder(), dir / "Kelvo");
    EXPECT_EQ(appServices().GetTemporaryFolder(), dir / "tmp");
    EXPECT_EQ(appServices().GetProgramFolder(), dir / "program");
    // A folder number that isn't supported gives an empty path.
    EXPECT_TRUE(appServices().GetSpecialFolder(CSIDL_PERSONAL + 1, false).empty());
}

TEST(AppServices, DocumentsFolderFallsBackToTheProfileDefaultDir)
{
    kvtest::TempDir dir;
    kvtest::ScopedProfile scoped;
    ScopedEnv program("KELVO_PROGRAM_FOLDER", (dir / "program").string());
    // The desktop's user-dirs.dirs is looked up below XDG_CONFIG_HOME, so an empty place keeps the
    // developer's own setting from deciding where Documents is.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());

    // The desktop's documents folder, created on request.
    ScopedEnv home("HOME", (dir / "home").string());
    EXPECT_EQ(appServices().GetSpecialFolder(CSIDL_PERSONAL, true), dir / "home" / "Documents");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home" / "Documents"));

    // A home that cannot hold it: default_dir stands in, the program folder by default.
    std::ofstream(dir / "notafolder");
    // HOME now names a plain file, so no Documents folder can be created beneath it.
    ScopedEnv badHome("HOME", (dir / "notafolder").string());
    EXPECT_EQ(appServices().GetSpecialFolder(CSIDL_PERSONAL, true), dir / "program");
    // The setting takes effect at the next call, and the folder it names is created on request
    // just like Documents.
    profile().WriteProfileString(kProfileConfig, "default_dir", (dir / "projects").string());
    EXPECT_EQ(appServices().GetSpecialFolder(CSIDL_PERSONAL, true), dir / "projects");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "projects"));
}

// Texts naming a Windows mechanism show this system's words, while the
// translation table still sees, and may translate, the source text.
TEST(AppServices, ReplacedWordsKeepTheirSourceAsTranslationKey)
{
    kvtest::FakeAppServices fake;
    kvtest::ScopedAppServices installed(fake);
    EXPECT_EQ(Translated("GDI"), "Plain X11");
    // Words already replaced must come through a second pass unchanged, as a text may be
    // translated more than once.
    EXPECT_EQ(Translated("Plain X11"), "Plain X11") << "translating the shown words again";
    EXPECT_EQ(Translated("DirectX (Default)"), "Shared memory (default)");
    EXPECT_EQ(TranslatedQ("Windows standard"), QStringLiteral("Standard colours"));
    // The whole text has to match: "Windows" inside another text isn't replaced.
    EXPECT_EQ(Translated("Windows XP"), "Windows XP");
    fake.setTranslation("GDI", "X11 simple");
    EXPECT_EQ(Translated("GDI"), "X11 simple");
    // The table has an entry for "GDI" alone. The shown words are led back to that source text
    // first, so they get its translation too.
    EXPECT_EQ(Translated("Plain X11"), "X11 simple");
}

// A thread that must not wait for the GUI keeps its message boxes to pass on;
// other threads, and the thread once the diversion has gone, show them as
// before.
TEST(AppServices, MessageBoxesDivertedOnOneThreadOnly)
{
    // The diversion is made inside the thread it is meant for. Only that thread adds to kept, and
    // it is joined before kept is read, so no lock is needed.
    kvtest::FakeAppServices fake;
    kvtest::ScopedAppServices installed(fake);
    fake.setTranslation("Saved", "Gespeichert");
    std::vector<std::string> kept;
    std::thread([&] {
        MessageBoxDiversion outer(
            [&](const std::string& text, unsigned) { kept.push_back("outer: " + text); });
        // A diverted box returns at once with an answer nobody gave: IDOK for MB_OK, and below
        // IDNO for MB_YESNO.
        EXPECT_EQ(appServices().ShowMainMessageBox("Disk full", MB_OK), IDOK);
        {
            MessageBoxDiversion inner(
                [&](const std::string& text, unsigned) { kept.push_back("inner: " + text); });
            // While two diversions are alive the inner one alone gets the box; once it ends,
            // "Again" goes to the outer one.
            EXPECT_EQ(appServices().ShowMainMessageBox("Replace?", MB_YESNO), IDNO);
        }
        // A thread started from a diverted one doesn't inherit the diversion. Joining it here
        // fixes the order of the boxes the fake records.
        std::thread([] { appServices().ShowMainMessageBox("From a thread of its own", MB_OK); }).join();
        EXPECT_EQ(appServices().ShowMainMessageBox("Again", MB_OK), IDOK);
        // Everything but the boxes still reaches the installed services.
        std::string text = "Saved";
        appServices().TranslateString(text);
        EXPECT_EQ(text, "Gespeichert");
        EXPECT_EQ(appServices().GetDataFolder(), fake.GetDataFolder());
    }).join();
    appServices().ShowMainMessageBox("On the GUI thread", MB_OK);

    EXPECT_EQ(kept, (std::vector<std::string> { "outer: Disk full", "inner: Replace?", "outer: Again" }));
    EXPECT_EQ(
        fake.boxTexts(), (std::vector<std::string> { "From a thread of its own", "On the GUI thread" }));
}

TEST(FakeAppServices, RecordsBoxesAndAnswersFromItsScript)
{
    kvtest::FakeAppServices fake;
    {
        kvtest::ScopedAppServices installed(fake);
        // A queued answer serves one box. The next yes/no question finds the queue empty and gets
        // IDNO.
        fake.queueAnswer(IDYES);
        EXPECT_EQ(appServices().ShowMainMessageBox("Overwrite?", MB_YESNO), IDYES);
        EXPECT_EQ(appServices().ShowMainMessageBox("Again?", MB_YESNO), IDNO);
        // From another thread too.
        std::thread([] { EXPECT_EQ(appServices().ShowMainMessageBox("Done", MB_OK), IDOK); }).join();

        fake.setTranslation("Arial", "Liberation Sans");
        std::string face = "Arial", other = "Courier";
        appServices().TranslateString(face);
        appServices().TranslateString(other);
        EXPECT_EQ(face, "Liberation Sans");
        EXPECT_EQ(other, "Courier");

        EXPECT_TRUE(std::filesystem::is_directory(appServices().GetDataFolder()));
        EXPECT_TRUE(std::filesystem::is_directory(appServices().GetTemporaryFolder()));
        auto docs = appServices().GetSpecialFolder(CSIDL_PERSONAL, true);
        EXPECT_TRUE(std::filesystem::is_directory(docs));
        // The fake's folders lie side by side under one parent.
        EXPECT_EQ(docs.parent_path(), appServices().GetDataFolder().parent_path());
        EXPECT_EQ(appServices().GetProgramFolder(), std::filesystem::path(KV_BINARY_DIR) / "bin" / "data");

        // Guards nest and restore what was there before.
        kvtest::FakeAppServices inner(std::filesystem::path("/elsewhere"));
        {
            kvtest::ScopedAppServices nested(inner);
            EXPECT_EQ(appServices().GetProgramFolder(), "/elsewhere");
        }
        // Addresses are compared, since it must be the very same object that is back in place.
        EXPECT_EQ(&appServices(), &fake);
    }
    EXPECT_NE(&appServices(), &fake);

    auto boxes = fake.boxes();
    // The box shown from the other thread is recorded with the rest, in the order of the calls.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].style, unsigned(MB_YESNO));
    EXPECT_EQ(fake.boxTexts(), (std::vector<std::string> { "Overwrite?", "Again?", "Done" }));
}

} // namespace
} // namespace kv
