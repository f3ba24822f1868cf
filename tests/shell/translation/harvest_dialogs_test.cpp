/*
 * Checks that building and translating the registered dialogs puts their source texts into an
 * empty translation table. The harvest tests install app services whose table records what is
 * looked up, run the harvest, and then ask the table, the profile or the open project what
 * changed. The services have to be installed before a dialog is built and have to outlive the
 * scope that installs them. Two further tests read the program's sources as plain text, to catch
 * dialog classes nobody registered and calls that go past the table.
 */
#include "core/document/glimpser.h"
#include "dialogs/widgets/movie_props/bk_color_dlg.h"
#include "objects/document_objects_impl.h"
#include "objects/editing_view.h"
#include "objects/object_profile.h"
#include "objects/shap_list.h"
#include "shell/translation/translation_table.h"
#include "shell/translation/widgets/harvest_dialogs.h"
#include "shell/widgets/translate_widgets.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace kv {
namespace {

// Translates through a table of the test's own, loaded from an empty file,
// so that every text looked up is collected.
class CollectingServices : public kvtest::FakeAppServices {
public:
    // gtest's ASSERT macros cannot be used in a constructor, so a failed load is recorded as a
    // failure and the test still runs on.
    CollectingServices() { EXPECT_TRUE(table.LoadTranslationFile(GetDataFolder() / "language.res")); }
    // Lookups made through the installed app services arrive here, which is how a dialog's texts
    // get into the table.
    void TranslateString(std::string& text) override { table.TranslateString(text); }
    // Compares whole source texts, so an ampersand or a colon counts: "&Browse..." is not found as
    // "Browse...". An entry that GetTranslationEntry refuses is skipped and does not end the
    // search; only the first number that is no index does.
    bool Holds(const std::string& text) const
    {
        std::string source, translation;
        for (size_t i = 0; table.IsTranslationIndex(i); ++i)
            if (table.GetTranslationEntry(i, source, translation) && source == text)
                return true;
        return false;
    }
    // Public because one test also seeds it with a translation of its own.
    TranslationTable table;
};

class HarvestDialogsTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is constructed, so it is requested
    // ahead of every test body.
    HarvestDialogsTest() { kvtest::widgetTestApp(); }
    kvtest::ScopedProfile profile;
};

// One text each dialog shows, and which the harvest must therefore collect.
struct KnownText {
    // Must equal the className of a registered dialog. A class may have several rows, each with
    // another text, as CMouseSheet2 has.
    const char* className;
    const char* text;
};
constexpr KnownText kKnownTexts[] = {
    { "CAboutDlg", "About Kelvaro" },
    { "CCmdDialog", "Console" },
    { "CEduDlg3", "Open for pupils" },
    { "CEduDlg4", "Name the Group" },
    { "CEduDlg5", "Group library" },
    { "CReportErrorDlg", "Restart Kelvaro" },
    { "CSwf2exe", "Convert SWF to EXE" },
    { "CColorTableDlg", "Color Table" },
    { "CExportAviDlg", "Export AVI" },
    { "CExportGifDlg", "Export GIF" },
    { "CExportSWFDlg", "Export SWF" },
    { "CZipbar", "Building movie" },
    { "CFrameLabelDlg", "Frame Label" },
    { "CMoveToTimeDlg", "Moving to a frame" },
    { "CActionSheet", "Event" },
    { "CButtonSheet", "Button" },
    { "CButtonDlg", "Custom image button" },
    { "CBKColorDlg", "Background Color" },
    { "CCanvasSizeDlg", "Canvas Size" },
    { "CCompressFrameDlg", "Compress movie" },
    { "CGrapDlg", "Document properties" },
    { "CImageDlg", "&Browse..." },
    { "CLoadingSetDlg", "Loading screen" },
    { "CMergaDlg", "Merge movie" },
    { "CModifDim2", "Modified dim background dialog" },
    { "CMousePage2", "?????????" },
    { "CMousePropDlg", "Mouse type" },
    { "CMouseSheet2", "Scheme" },
    { "CMouseSheet2", "Sound" }, // a tab's text
    { "CMouseSheet", "Customize:" },
    { "CMouseSoundDlg", "Mouse sound dialog" },
    { "CNote2Dlg", "Colorful Note Properties" },
    { "CCanvasDlg", "Path Editor" },
    { "FontColourDialog", "Color" },
    { "CPasteTextDlg", "Paste text to:" },
    { "CPlayBarDlg", "Control bar" },
    { "CScaleDlg", "Movie Size" },
    { "CSoundDlg", "Record sound from microphone" },
    { "ShapeDialog", "Line width" },
    { "TextFieldDialog", "Text Field Properties" },
    { "TextPropertiesDialog", "Note Properties" },
    { "TextPropertiesDialog", "Text Box Properties" },
    { "CSaveAsDlg", "Project name" },
    { "CSplitDlg", "Split movie from current position" },
    { "CNewProjectSheet", "Project directory" },
    { "CEzConfigDlg", "EZ Config" },
    { "CGlimpserDlg", "Glimpser" },
    { "CSelectWnd", "Select an area" },
    { "CSelectHotkeyDlg", "Select Hot Key" },
    { "CSoundSetDlg", "Sound" },
    { "CAddinSheet", "Capture mode" },
    { "CAddinMsgDlg", "Show tip again." },
    { "CAddinMsgDlg2", "Kelvaro Add-on" },
};

TEST_F(HarvestDialogsTest, EachRegisteredDialogGivesItsTextsToAnEmptyTable)
{
    // The views point at the string literals of kKnownTexts, which live as long as the program, so
    // nothing has to be copied.
    std::set<std::string_view> tested;
    for (const KnownText& known : kKnownTexts) {
        SCOPED_TRACE(known.className);
        // A fresh table for each row: with a shared one, a text collected from an earlier dialog
        // could satisfy the row of a later one. The scope is declared after the services and is
        // therefore destroyed before them.
        CollectingServices services;
        kvtest::ScopedAppServices scope(services);
        bool registered = false;
        for (const HarvestedDialog& dialog : HarvestedDialogs())
            if (dialog.className == known.className) {
                // The loop goes on after a match, so a class registered more than once has all its
                // entries built. Both TextPropertiesDialog rows can be met in this way, whichever
                // entry shows the text.
                HarvestDialog(dialog, nullptr);
                registered = true;
            }
        // Tells a class name that matches no registration apart from a dialog that was built but
        // did not look up the expected text.
        EXPECT_TRUE(registered);
        EXPECT_TRUE(services.Holds(known.text)) << known.text;
        tested.insert(known.className);
    }
    // Every entry of the table has its known text here.
    for (const HarvestedDialog& dialog : HarvestedDialogs())
        EXPECT_TRUE(tested.count(dialog.className)) << dialog.className;
}

// Builds every registered dialog of the class and translates it.
void HarvestClass(std::string_view className)
{
    // Without this flag a misspelt class name would harvest nothing, and the checks that a value
    // is not in the table would then pass for no reason.
    bool registered = false;
    for (const HarvestedDialog& dialog : HarvestedDialogs())
        if (dialog.className == className) {
            HarvestDialog(dialog, nullptr);
            registered = true;
        }
    EXPECT_TRUE(registered) << className;
}

TEST_F(HarvestDialogsTest, TextsFilledInWithValuesAreHarvestedAsTheirFormatsOnly)
{
    // A dialog may show a text with a number already in it. The table must then hold the format,
    // such as "Play speed: %.1f", and not the result "Play speed: 1.0", which would need a
    // translation for each possible number.
    struct FilledIn {
        const char* className;
        const char* format; // null: the value has no format of its own
        const char* value;
    };
    constexpr FilledIn kFilledIn[] = {
        { "CBKColorDlg", "Play speed: %.1f", "Play speed: 1.0" },
        { "CCompressFrameDlg", "To delete the frames stay on the screen less than %.1f s.",
            "To delete the frames stay on the screen less than 1.0 s." },
        { "CCanvasSizeDlg", nullptr, "+0" },
        { "CCanvasSizeDlg", nullptr, "0" },
        { "CModifDim2", nullptr, "b0" },
        { "CNewProjectSheet", nullptr, "F11" },
        { "CAddinSheet", nullptr, "Alt+S" },
        { "CAddinMsgDlg", nullptr, "Esc" },
        // The default font face of a new button is no text of other dialogs.
        { "CAboutDlg", nullptr, "Arial" },
    };
    for (const FilledIn& filled : kFilledIn) {
        SCOPED_TRACE(filled.value);
        CollectingServices services;
        kvtest::ScopedAppServices scope(services);
        HarvestClass(filled.className);
        // Holds takes a std::string, which must not be built from a null pointer, so rows without
        // a format skip this check.
        if (filled.format) {
            EXPECT_TRUE(services.Holds(filled.format));
        }
        EXPECT_FALSE(services.Holds(filled.value));
    }

    // The translated format is what the label fills in.
    CollectingServices services;
    kvtest::ScopedAppServices scope(services);
    // Looking up an unknown text adds it to the table. The table was empty, so the format becomes
    // entry 0, the one the next line translates.
    services.table.TranslateText("Play speed: %.1f");
    services.table.SetTranslationText(0, "Tempo: %.1f");
    CBKColorDlg dialog(BackgroundValues {});
    // The label can read "Tempo: 1.0" only if the format was translated first and the number
    // filled in afterwards. The filled-in text "Play speed: 1.0" has no entry with a translation.
    TranslateWindow(&dialog);
    auto* label = dialog.findChild<QLabel*>("playSpeedLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Tempo: 1.0");
}

TEST_F(HarvestDialogsTest, TheHarvestLeavesTheProfileAlone)
{
    CollectingServices services;
    kvtest::ScopedAppServices scope(services);
    // Gives the profile file some content to compare. Two empty reads would be equal whatever the
    // harvest did.
    profile.profile().WriteProfileString(kProfileApplication, "one", "1");
    const std::filesystem::path file = profile.profile().fileName();
    // Opens the file anew on each call, so the second call sees what is on disk by then. Binary
    // mode keeps line ends as they are.
    const auto bytes = [&file] {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    HarvestDialogTexts(nullptr);
    // Writes still held in memory have to reach the file before it is read again, or a change made
    // by the harvest would go unnoticed.
    profile.profile().sync();
    EXPECT_EQ(bytes(), before);
}

// Whether the line calls Qt's own translation: tr( as a word of its own,
// QT_TR_NOOP or QCoreApplication::translate.
bool CallsQtTranslation(const std::string& line)
{
    if (line.find("QT_TR_NOOP") != std::string::npos
        || line.find("QCoreApplication::translate") != std::string::npos)
        return true;
    // Tries every "tr" of the line, since an early one may be part of a longer word. In "x =
    // QObject::tr (\"a\");" the character before it is a colon, the blank after it is skipped and
    // the parenthesis follows, so the line counts. In "str(" the letter s comes before it, so it
    // does not.
    for (size_t at = line.find("tr"); at != std::string::npos; at = line.find("tr", at + 1)) {
        // The test for position 0 comes first, so that line[at - 1] is not read before the start.
        // The cast is needed because std::isalnum is undefined for negative char values.
        const bool wordStart
            = at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_');
        const size_t next = line.find_first_not_of(' ', at + 2);
        if (wordStart && next != std::string::npos && line[next] == '(')
            return true;
    }
    return false;
}

TEST_F(HarvestDialogsTest, NoSourceTranslatesThroughQtsOwnTables)
{
    // Qt's tr() bypasses the program's table: its texts are never translated
    // nor listed in the translation editor.
    for (const char* line : { "tr(\"Sound\")", "x = QObject::tr (\"a\");", "QT_TR_NOOP(\"b\")" })
        EXPECT_TRUE(CallsQtTranslation(line)) << line;
    // Near misses: "tr" at the end of a longer word, after an underscore, or in other letter case,
    // which the search tells apart.
    for (const char* line : { "ptr(p)", "str(\"a\")", "TranslatedQ(\"a\")", "m_tr = 1;" })
        EXPECT_FALSE(CallsQtTranslation(line)) << line;
    size_t scanned = 0;
    // Only src is walked, so the samples above, which lie under tests, are not reported
    // themselves.
    for (const auto& entry :
        std::filesystem::recursive_directory_iterator(std::filesystem::path(KV_SOURCE_DIR) / "src")) {
        const auto extension = entry.path().extension();
        if (extension != ".h" && extension != ".cpp")
            continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            EXPECT_FALSE(CallsQtTranslation(line)) << entry.path().string() << ":" << number << ": " << line;
    }
    // A walk that met hardly any source would find no offending line and pass, so a minimum number
    // of files is demanded.
    EXPECT_GT(scanned, 100u);
}

// The least a view must answer to stand for an open project: full zoom and every position at zero.
// It does not own the project, which has to outlive it.
class ProjectView : public EditingView {
public:
    explicit ProjectView(glimpser* project)
        : m_project(project)
    {
    }
    glimpser* document() const override { return m_project; }
    int GetZoom() const override { return 100; }
    Point GetMovieOffset() const override { return {}; }
    Point GetScrollPosition() const override { return {}; }
    Point lastMousePoint() const override { return {}; }

private:
    glimpser* m_project;
};

TEST_F(HarvestDialogsTest, TheOpenProjectLendsNothingToTheStandIns)
{
    CollectingServices services;
    kvtest::ScopedAppServices scope(services);
    // A new button takes the face pictures of the last one into the active
    // project's container.
    kvtest::TempDir dir;
    const std::string face = (dir / "face.png").string();
    QImage picture(8, 8, QImage::Format_RGB32);
    // A real picture on disk, so that a button reading this profile entry has a file it can load.
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(face)));
    WriteObjectProfileString("button", "_item0", face);
    glimpser project;
    project.objects = std::make_unique<DocumentObjectsImpl>();
    ProjectView view(&project);
    // From here on the project is the one being edited, the state in which a harvested button
    // could add its picture to it.
    SetCurrentEditingView(&view);
    HarvestDialogTexts(nullptr);
    // The harvest has to leave the current view as it found it. A mere EXPECT, so that the reset
    // below still runs when it fails; otherwise the global would keep pointing at a local view.
    EXPECT_EQ(CurrentEditingView(), &view);
    SetCurrentEditingView(nullptr);
    EXPECT_FALSE(projectObjectsOf(project)->Shapes().FindImageItemByName(face));
}

// The classes declared in the headers below the sources' widgets/ folders
// (all of them), and those among them derived from a dialog or wizard, or
// from such a class (the dialogs).
struct WidgetClasses {
    std::set<std::string> all;
    std::set<std::string> dialogs;
};
WidgetClasses WidgetClassesInSources()
{
    // Captures the class name and its first public base: "class CA : public QDialog" gives CA and
    // QDialog. \s also matches line ends, so a declaration may span lines, which is why whole
    // files are searched.
    const std::regex declaration(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))");
    std::vector<std::pair<std::string, std::string>> derived;
    for (const auto& entry :
        std::filesystem::recursive_directory_iterator(std::filesystem::path(KV_SOURCE_DIR) / "src")) {
        // generic_string uses forward slashes on every platform, as the search for "/widgets/"
        // needs.
        const std::string path = entry.path().generic_string();
        if (entry.path().extension() != ".h" || path.find("/widgets/") == std::string::npos)
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterators point into this string, so it must be a named variable that lives
        // through the loop.
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
            derived.emplace_back((*it)[1], (*it)[2]);
    }
    WidgetClasses classes;
    classes.dialogs = { "QDialog", "QWizard" };
    // Files come in no fixed order, so a class may be listed before its base. With the pairs (B,
    // A) and (A, QDialog), the first pass adds A, the second B, and the third adds nothing, which
    // ends the loop.
    for (size_t before = 0; before != classes.dialogs.size();) {
        before = classes.dialogs.size();
        for (const auto& [name, base] : derived)
            if (classes.dialogs.count(base))
                classes.dialogs.insert(name);
    }
    // Qt's own classes only started the search. Left in, they would be demanded of the harvest.
    classes.dialogs.erase("QDialog");
    classes.dialogs.erase("QWizard");
    for (const auto& [name, base] : derived)
        classes.all.insert(name);
    return classes;
}

TEST_F(HarvestDialogsTest, EveryDialogClassOfTheSourcesIsRegistered)
{
    // Dialogs the harvest builds no instance of, and why.
    const std::set<std::string> leftOut {
        "CTranslateDlg", // the editor itself lists its own texts
        "CProjectLocationDlg", // built only as CSaveAsDlg and CSplitDlg
        "CAddinMsgDlgBase", // built only as CAddinMsgDlg and CAddinMsgDlg2
        "CMSGDlg", // the status window: its text comes from whoever shows it
    };
    // A set, so that several entries of one class count once.
    std::set<std::string> registered;
    for (const HarvestedDialog& dialog : HarvestedDialogs())
        registered.insert(std::string(dialog.className));
    const WidgetClasses sources = WidgetClassesInSources();
    // If the pattern stopped matching, the loop below would have nothing to check and would pass,
    // hence the lower bound.
    ASSERT_GT(sources.dialogs.size(), 40u);
    for (const std::string& name : sources.dialogs)
        EXPECT_TRUE(registered.count(name) || leftOut.count(name)) << name << " is missing from the harvest";
    // Pages that no sheet shows are registered too.
    for (const std::string& name : registered)
        EXPECT_TRUE(sources.all.count(name)) << name << " is no class of the sources";
}

} // namespace
} // namespace kv
