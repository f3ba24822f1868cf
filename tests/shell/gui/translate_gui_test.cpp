// The translator's editor in the real program: Ctrl+Alt+Shift+F1 opens it
// over the main window with every text of the program listed; a translation
// typed for the first row is kept when the editor is closed with Escape, and
// the program saves it into the data folder's language.res at its end.
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

TEST(TranslateGui, TheHiddenKeyOpensTheEditorAndATypedTranslationIsSaved)
{
    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    const std::unique_ptr<GuiDisplay> screen = GuiDisplay::start(folder, "1280x800x24", &why);
    ASSERT_TRUE(screen) << why;
    const std::string d = screen->name();
    const std::unique_ptr<GuiProgram> kelvo = GuiProgram::start(d, { KV_GUI_PROGRAM }, folder);
    ASSERT_TRUE(kelvo);
    ASSERT_TRUE(xdo::waitForWindow(d, "^Kelvaro", 60s)) << kelvo->process().output();
    // The splash goes with a click; then the main window is alone.
    std::optional<xdo::WindowId> main;
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(d, kelvo->pid());
        if (shown.size() == 1) {
            main = shown.front();
            break;
        }
        if (shown.size() == 2)
            xdo::click(d, xdo::geometry(d, shown.back()).center());
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(main);

    // The new window takes its title a moment after it shows. A key that
    // came while the program had no active window opened nothing: a click on
    // the empty end of the main toolbar gives it the focus, as a user's
    // click would.
    std::optional<xdo::WindowId> editor;
    for (int attempt = 0; attempt < 3 && !editor; ++attempt) {
        if (attempt > 0) {
            const QRect main_box = xdo::geometry(d, *main);
            xdo::click(d, QPoint(main_box.right() - 60, main_box.top() + 38));
        }
        ASSERT_TRUE(xdo::activate(d, *main));
        ASSERT_TRUE(xdo::key(d, "ctrl+alt+shift+F1"));
        editor = xdo::waitForWindow(d, "^Translate$", 15s);
    }
    ASSERT_TRUE(editor) << "no editor opened";
    const QRect box = xdo::geometry(d, *editor);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(box)) << "the editor runs off the screen";
    const QImage shot = xdo::steadyScreenshot(d, box, folder / "translate_editor.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(darkPixels(shot, box), 400) << "no texts listed";

    // The translation box has the focus, on the first row.
    ASSERT_TRUE(xdo::key(d, "X"));
    ASSERT_TRUE(xdo::key(d, "y"));
    ASSERT_TRUE(xdo::key(d, "Escape"));
    EXPECT_TRUE(xdo::waitUntilGone(d, *editor));

    ASSERT_TRUE(xdo::activate(d, *main));
    ASSERT_TRUE(xdo::key(d, "alt+F4"));
    const std::optional<int> code = kelvo->process().waitForExit(60s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);

    std::optional<std::filesystem::path> saved;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kelvo->home()))
        if (e.path().filename() == "language.res")
            saved = e.path();
    ASSERT_TRUE(saved) << "no translation file in the program's home";
    std::ifstream in(*saved, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find(std::string("\0Xy\0", 4)), std::string::npos);
}

} // namespace
