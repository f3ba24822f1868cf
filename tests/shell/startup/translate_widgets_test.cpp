/*
 * Checks that widgets and menus show texts from the program-wide translation table and can be
 * switched from one language to the next in place. Each test builds widgets with source texts,
 * writes a table of NUL-separated source and translation strings to a temporary file, loads it,
 * and only then calls TranslateWindow or TranslateMenu and reads the texts back. The table is
 * shared state behind translationTable(), so the fixture installs its own services before a test
 * and empties the table before the earlier services return.
 */
#include "shell/app/kelvo_app_services.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/translate_widgets.h"
#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>
#include <functional>

namespace kv {
namespace {

class TranslateWidgetsTest : public ::testing::Test {
protected:
    TranslateWidgetsTest()
        : previous(setAppServices(&services))
    {
        // Qt needs an application object before the first QWidget is constructed, and the
        // constructor runs before each test body.
        kvtest::widgetTestApp();
    }
    ~TranslateWidgetsTest() override
    {
        // The members are destroyed after this body, so the global pointer to services has to be
        // replaced here or it would dangle. The table is emptied first, while the fixture's
        // services are still installed.
        translationTable().FreeTranslationTable();
        setAppServices(previous);
    }
    void loadLanguage(std::string_view bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the load reads it.
        std::ofstream(dir / "language.res", std::ios::binary | std::ios::trunc) << bytes;
        // A failing ASSERT leaves only this helper; the calling test runs on with whatever table
        // is there.
        ASSERT_TRUE(translationTable().LoadTranslationFile(dir / "language.res"));
    }

    kvtest::TempDir dir;
    KelvoAppServices services;
    // Declared after services because members are initialised in declaration order, and the
    // initialiser of this one hands out the address of services.
    AppServices* previous;
};

TEST_F(TranslateWidgetsTest, DialogTextsFollowTheTableAcrossReTranslation)
{
    using namespace std::string_literals;
    QDialog dialog;
    dialog.setWindowTitle("Export SWF");
    auto* ok = new QPushButton("&OK", &dialog);
    auto* group = new QGroupBox("Sound", &dialog);
    auto* check = new QCheckBox("Compress", group);
    auto* label = new QLabel("Palette", group);
    auto* edit = new QLineEdit("Palette", &dialog);
    auto* tool = new QToolButton(&dialog);
    tool->setText("Palette");

    // The s suffix keeps the embedded NULs. A plain literal would become a string_view that ends
    // at the first NUL, leaving just "Export SWF".
    loadLanguage("Export SWF\0SWF exportieren\0&OK\0&Gut\0Sound\0Ton\0Palette\0Farben\0"s);
    TranslateWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "SWF exportieren");
    EXPECT_EQ(ok->text(), "&Gut");
    EXPECT_EQ(group->title(), "Ton");
    EXPECT_EQ(check->text(), "Compress"); // not in the table: shown as it is
    EXPECT_EQ(label->text(), "Farben");
    EXPECT_EQ(edit->text(), "Palette"); // edit boxes are not translated
    EXPECT_EQ(tool->text(), "Palette"); // nor toolbar buttons

    // Another language: the widgets translate from their source texts again.
    loadLanguage("Export SWF\0Exporter SWF\0Palette\0Couleurs\0Compress\0Compresser\0"s);
    label->setText("Palette"); // set by code since: a new source text
    TranslateWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Exporter SWF");
    // The second table has no entry for this button. It returns to "&OK" because its source text
    // was remembered; looking up the shown "&Gut" would have left the German text in place.
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(check->text(), "Compresser");
    EXPECT_EQ(label->text(), "Couleurs");
}

TEST_F(TranslateWidgetsTest, EachWidgetKindFollowsTheTableOrKeepsItsValue)
{
    using namespace std::string_literals;
    // Each kind shows "Palette"; the first table says "Farben", the second
    // "Couleurs". Values that code fills in keep their text in both.
    struct Kind {
        const char* name;
        // Builds the widget inside window and returns the one to read back, which for the window
        // title is the window itself.
        std::function<QWidget*(QWidget& window)> make;
        // Casts without a check to the type that make created, so the two functions of a row must
        // be changed together.
        std::function<QString(QWidget*)> shown;
        bool translated;
    };
    const Kind kinds[] = {
        { "window title",
            [](QWidget& w) {
                w.setWindowTitle("Palette");
                return &w;
            },
            [](QWidget* w) { return w->windowTitle(); }, true },
        { "group box title", [](QWidget& w) { return new QGroupBox("Palette", &w); },
            [](QWidget* w) { return static_cast<QGroupBox*>(w)->title(); }, true },
        { "tab text",
            [](QWidget& w) {
                auto* tabs = new QTabWidget(&w);
                tabs->addTab(new QWidget(tabs), "Palette");
                return tabs;
            },
            [](QWidget* w) { return static_cast<QTabWidget*>(w)->tabText(0); }, true },
        { "check box", [](QWidget& w) { return new QCheckBox("Palette", &w); },
            [](QWidget* w) { return static_cast<QCheckBox*>(w)->text(); }, true },
        { "combo box item (a value, or translated when filled in)",
            [](QWidget& w) {
                auto* combo = new QComboBox(&w);
                combo->addItem("Palette");
                return combo;
            },
            [](QWidget* w) { return static_cast<QComboBox*>(w)->itemText(0); }, false },
        { "label marked as a value",
            [](QWidget& w) {
                auto* label = new QLabel("Palette", &w);
                KeepUntranslated(label);
                return label;
            },
            [](QWidget* w) { return static_cast<QLabel*>(w)->text(); }, false },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A new window for each kind, so no remembered source text carries over from the row
        // before.
        QWidget window;
        QWidget* widget = kind.make(window);
        loadLanguage("Palette\0Farben\0"s);
        TranslateWindow(&window);
        EXPECT_EQ(kind.shown(widget), kind.translated ? "Farben" : "Palette");
        loadLanguage("Palette\0Couleurs\0"s);
        TranslateWindow(&window);
        EXPECT_EQ(kind.shown(widget), kind.translated ? "Couleurs" : "Palette");
    }
    // A value is never collected as a text.
    QWidget window;
    // The window has no title, so this label is the only text that could be collected.
    auto* value = new QLabel("Play speed: 1.0", &window);
    KeepUntranslated(value);
    loadLanguage(""s);
    TranslateWindow(&window);
    EXPECT_EQ(translationTable().GetTranslationCount(), 0u);
}

TEST_F(TranslateWidgetsTest, MenusAndSubmenusAreTranslatedItemByItem)
{
    using namespace std::string_literals;
    // This title is missing from the table on purpose of the count below: 3 covers "&Open...",
    // "Recent &Files" and "Clear", so TranslateMenu does not collect the title of the menu it is
    // given.
    QMenu menu("&File");
    QAction* open = menu.addAction("&Open...");
    menu.addSeparator();
    QMenu* recent = menu.addMenu("Recent &Files");
    QAction* clear = recent->addAction("Clear");

    loadLanguage("&Open...\0\xC3\x96&ffnen...\0Recent &Files\0&Zuletzt\0Clear\0Leeren\0"s);
    TranslateMenu(&menu);
    EXPECT_EQ(open->text(), QString::fromUtf8("\xC3\x96&ffnen..."));
    // The text of a submenu entry belongs to the submenu's menuAction, not to an action made by
    // addAction.
    EXPECT_EQ(recent->menuAction()->text(), "&Zuletzt");
    EXPECT_EQ(clear->text(), "Leeren");
    // Separators have no text and are never collected.
    EXPECT_EQ(translationTable().GetTranslationCount(), 3u);
    EXPECT_EQ(TranslateText("Clear"), "Leeren");
}

} // namespace
} // namespace kv
