/*
 * Drives the SWF export dialog through its real widgets, found by object name, and checks what it
 * shows, stores and refuses. A test opens the dialog over options loaded from the profile and the
 * project, works the controls, presses OK or Cancel, then looks at the dialog's options, the
 * "config" entries of the profile, the files in a temporary project folder and the message boxes
 * the fake services recorded. The profile outlives a single dialog, so a second open() in the same
 * test sees what the first one stored. Answers to questions have to be queued before the click
 * that asks them.
 */
#include "export/widgets/export_swf_dialog.h"

#include "../export_test_project.h"
#include "core/imaging/act_palette.h"
#include "export/html_page.h"
#include "export/names_beside_movie.h"
#include "export/page_player.h"
#include "objects/s_sound_a.h"
#include "platform/profile.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <functional>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the dialog goes first, while the project, the
// installed services, the temporary folder and the test profile still exist. Keep the dialog last
// when adding members.
class ExportSwfDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Comes first because Qt needs its application object before any widget is made.
        kvtest::widgetTestApp();
        // Our own table in the program's images folder, unlike every built-in one.
        fs::create_directories(program / "images");
        // A falling ramp: entry 0 is 255, 255, 255 and entry 10, at bytes 30 to 32, is 245 three
        // times. Colours equal to this table can therefore only have come from the file written
        // below.
        for (int i = 0; i < 256; ++i)
            grey[size_t(i) * 3] = grey[size_t(i) * 3 + 1] = grey[size_t(i) * 3 + 2] = uint8_t(255 - i);
        // The stream is a temporary, closed at the end of this statement, so the whole table is on
        // disk before a dialog reads it. Binary mode keeps bytes that look like line ends
        // unchanged.
        std::ofstream(program / "images" / "grayscale.act", std::ios::binary)
            .write(reinterpret_cast<const char*>(grey.data()), std::streamsize(grey.size()));
        fs::create_directories(folder);
        doc.folder = folder.string();
        doc.name = "demo";
        // The current palette belongs to the whole program. It is set here and again in TearDown,
        // so a test neither inherits another's choice nor leaves its own behind.
        act_palette_select("windows");
    }
    void TearDown() override { act_palette_select("windows"); }

    // A dialog as the command opens it, over the stored options, shown.
    CExportSWFDlg& open(int soundQuality = 0)
    {
        // Written into the project on each call because the sound quality is read from there and
        // not from the profile. A plain open() thus puts it back to high, whatever the call before
        // it chose.
        doc.sound_quality_low = uint8_t(soundQuality);
        // The new dialog is built before the old one is destroyed by the assignment. References
        // got from control() or open() earlier dangle afterwards and must be fetched again.
        dialog = std::make_unique<CExportSWFDlg>(doc, LoadExportOptions(profile(), doc, program));
        // show() returns at once, unlike exec(), so the test can go on working the controls. The
        // isVisible() checks depend on it too.
        dialog->show();
        return *dialog;
    }
    template <class T> T& control(const char* name)
    {
        T* c = dialog->findChild<T*>(name);
        // findChild gives null when the name or the widget type does not match. Throwing names the
        // control in the test's failure, where using the null pointer would end the whole run.
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return *c;
    }
    void choosePalette(int index)
    {
        auto& combo = control<QComboBox>("palette");
        // setCurrentIndex alone does not send activated, which Qt keeps for choices made by the
        // user, so the helper sends it by hand. It is sent even when the index stays the same,
        // which lets a test choose "Custom..." twice in a row.
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    void pressOk() { control<QPushButton>("ok").click(); }
    // Both halves count: a refused OK leaves the dialog visible, and a cancelled one is hidden but
    // has the result Rejected.
    bool accepted() const { return !dialog->isVisible() && dialog->result() == QDialog::Accepted; }
    // The default of -1 means that nothing is stored, as the values these tests expect are all
    // zero or more.
    int stored(const char* key) const { return profile().GetProfileInt("config", key, -1); }

    kvtest::ScopedTestObjects objects;
    kvtest::ScopedProfile settings;
    kvtest::TempDir dir;
    const fs::path program = dir / "program";
    const fs::path folder = dir / "project";
    // Takes the program folder, where SetUp puts images/grayscale.act, so dir and program must be
    // declared above it.
    kvtest::FakeAppServices services { program };
    kvtest::ScopedAppServices installed { services };
    glimpser doc;
    ActPalette grey {};
    std::unique_ptr<CExportSWFDlg> dialog;
};

TEST_F(ExportSwfDialogTest, AnEmptyProfileGivesTheDefaultsInTranslatedControls)
{
    // Only three texts get a translation, so one dialog shows both cases: translated labels and,
    // for "Standard colours", the fallback to its own text.
    services.setTranslation("Export SWF", "Als SWF ausgeben");
    services.setTranslation("Smooth mouse track", "Mausspur glätten");
    services.setTranslation("Custom...", "Eigene...");
    open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Als SWF ausgeben");
    EXPECT_EQ(control<QCheckBox>("smooth").text().toStdString(), "Mausspur glätten");

    EXPECT_TRUE(control<QRadioButton>("quality_high").isChecked());
    EXPECT_FALSE(control<QComboBox>("palette").isEnabled());
    EXPECT_FALSE(control<QLabel>("palette_label").isEnabled());
    auto& palette = control<QComboBox>("palette");
    // Asserted, not just expected, because entries 0 and 7 are read below. "Custom..." is the last
    // of the eight.
    ASSERT_EQ(palette.count(), 8);
    EXPECT_EQ(palette.currentIndex(), 0);
    EXPECT_EQ(palette.itemText(0).toStdString(), "Standard colours"); // untranslated: our own label
    EXPECT_EQ(palette.itemText(7).toStdString(), "Eigene...");
    EXPECT_TRUE(control<QRadioButton>("sound_high").isChecked());
    EXPECT_TRUE(control<QCheckBox>("smooth").isChecked());
    EXPECT_FALSE(control<QCheckBox>("auto_stop").isChecked());
    EXPECT_EQ(control<QComboBox>("compressor").currentText().toStdString(), "Standard");
    EXPECT_EQ(control<QComboBox>("compressor").itemText(1).toStdString(), "Screen video Bitstream");
    EXPECT_FALSE(control<QCheckBox>("compress").isChecked());
    EXPECT_EQ(control<QLineEdit>("file_name").text().toStdString(), (folder / "demo.swf").string());
    // The dialog itself is shown, so a child that reports itself invisible was hidden on purpose.
    // The first two stay checked all the same, and their values still count.
    for (const char* hidden : { "export_mouse_action", "export_sound", "playbar_top" })
        EXPECT_FALSE(control<QCheckBox>(hidden).isVisible()) << hidden;
    EXPECT_TRUE(control<QCheckBox>("export_mouse_action").isChecked());
    EXPECT_TRUE(control<QCheckBox>("export_sound").isChecked());
    // Opening the dialog stores no palette.
    EXPECT_EQ(stored("swf_pal"), -1);
}

TEST_F(ExportSwfDialogTest, StoredValuesShowWhenTheDialogOpens)
{
    // Each case stores one entry and asks the open dialog whether it shows. For swf_ver, 2 selects
    // the first compressor and 1 the second; for swf_top, 1 checks the box while 2 does not, so a
    // value other than zero is not enough.
    struct Case {
        const char* key;
        int value;
        std::function<bool(ExportSwfDialogTest&)> shows;
    } cases[] = {
        { "swf_ver", 2,
            [](ExportSwfDialogTest& t) { return t.control<QComboBox>("compressor").currentIndex() == 0; } },
        { "swf_ver", 1,
            [](ExportSwfDialogTest& t) { return t.control<QComboBox>("compressor").currentIndex() == 1; } },
        { "swf_quality", 0,
            [](ExportSwfDialogTest& t) {
                return t.control<QRadioButton>("quality_low").isChecked()
                    && t.control<QComboBox>("palette").isEnabled();
            } },
        { "swf_pal", 6,
            [](ExportSwfDialogTest& t) { return t.control<QComboBox>("palette").currentIndex() == 6; } },
        { "swf_smooth", 0,
            [](ExportSwfDialogTest& t) { return !t.control<QCheckBox>("smooth").isChecked(); } },
        { "swf_zip", 1, [](ExportSwfDialogTest& t) { return t.control<QCheckBox>("compress").isChecked(); } },
        { "swf_top", 1,
            [](ExportSwfDialogTest& t) { return t.control<QCheckBox>("playbar_top").isChecked(); } },
        { "swf_top", 2,
            [](ExportSwfDialogTest& t) { return !t.control<QCheckBox>("playbar_top").isChecked(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        // A new profile for each case keeps the entry of one case from showing in the next. The
        // value has to be written after this line and before open(), which loads the options.
        kvtest::ScopedProfile fresh;
        profile().WriteProfileInt("config", c.key, c.value);
        open();
        EXPECT_TRUE(c.shows(*this));
    }
    // The sound quality comes from the project.
    open(1);
    EXPECT_TRUE(control<QRadioButton>("sound_low").isChecked());
}

TEST_F(ExportSwfDialogTest, ThePaletteIsOfferedOnlyForTheLowGraphicsQuality)
{
    open();
    // click() takes the path of a real user, signals included. Box and label must follow it in
    // both directions, so the test goes to low and back to high.
    control<QRadioButton>("quality_low").click();
    EXPECT_TRUE(control<QComboBox>("palette").isEnabled());
    EXPECT_TRUE(control<QLabel>("palette_label").isEnabled());
    control<QRadioButton>("quality_high").click();
    EXPECT_FALSE(control<QComboBox>("palette").isEnabled());
    EXPECT_FALSE(control<QLabel>("palette_label").isEnabled());
}

// The chosen palette's colours go into the options only, never into the
// program's current palette; the choice is stored at once.
TEST_F(ExportSwfDialogTest, AChosenPaletteGoesIntoTheOptionsAndIsStoredEvenWhenTheDialogIsCancelled)
{
    open();
    control<QRadioButton>("quality_low").click();
    // Index 6 is read from images/grayscale.act in the program folder, so the options must now
    // equal the ramp made in SetUp.
    choosePalette(6);
    EXPECT_EQ(stored("swf_pal"), 6);
    EXPECT_EQ(dialog->options().paletteChoice, 6);
    EXPECT_EQ(dialog->options().palette, grey);
    control<QPushButton>("cancel").click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(stored("swf_pal"), 6);
    EXPECT_EQ(act_palette_current(), builtin_palette_windows());

    // Nothing is chosen in this second dialog: the 6 stored before the cancel must bring the
    // colours back by itself.
    open();
    EXPECT_EQ(dialog->options().palette, grey) << "the stored choice's colours";
    choosePalette(5);
    EXPECT_EQ(dialog->options().palette, builtin_palette_mac());

    // "Custom..." keeps the colours before it, and hands them to the
    // colour-table editor when there is one.
    choosePalette(7);
    EXPECT_EQ(stored("swf_pal"), 7);
    EXPECT_EQ(dialog->options().palette, builtin_palette_mac());
    QWidget* editedFrom = nullptr;
    // The editor is set on the class, not on one dialog, and this lambda refers to a local
    // variable. It is therefore cleared right after use, before that variable is gone. The colours
    // come by reference, so writing byte 2, the third component of entry 0, changes the dialog's
    // options directly.
    CExportSWFDlg::SetCustomPaletteEditor([&](QWidget* parent, ActPalette& colours) {
        editedFrom = parent;
        colours[2] = 3;
    });
    choosePalette(7);
    CExportSWFDlg::SetCustomPaletteEditor({});
    EXPECT_EQ(editedFrom, dialog.get());
    EXPECT_EQ(dialog->options().palette[2], 3);
    EXPECT_EQ(act_palette_current(), builtin_palette_windows());
    pressOk();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(dialog->options().palette[2], 3);
}

TEST_F(ExportSwfDialogTest, AnExistingMovieIsReplacedOnlyWhenTheUserSaysYes)
{
    const fs::path movie = folder / "demo.swf";
    std::ofstream(movie) << "last movie";
    open();
    // Queued before OK because the question is asked and answered inside the click.
    services.queueAnswer(IDNO);
    pressOk();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), &control<QLineEdit>("file_name"));
    ASSERT_EQ(services.boxes().size(), 1u);
    EXPECT_EQ(services.boxes()[0].text, movie.string() + " file already exist,overwrite it(Yes/No)?");
    EXPECT_EQ(services.boxes()[0].style, MB_YESNO);
    // A refused OK stores none of the choices. Only the palette is stored earlier, at the moment
    // it is chosen.
    EXPECT_EQ(stored("swf_quality"), -1);

    services.queueAnswer(IDYES);
    pressOk();
    EXPECT_TRUE(accepted());
    // The old movie stays until the export has written the new one.
    EXPECT_TRUE(fs::exists(movie));
}

// A project whose name is no UTF-8 names its movie with the same bytes, and
// the question about replacing it shows them as codes, as every box does.
TEST_F(ExportSwfDialogTest, AMovieNamedAfterAProjectNameThatIsNoUtf8KeepsItsBytes)
{
    // The byte E9 announces a longer UTF-8 sequence that never follows, so the name is not valid
    // UTF-8.
    doc.name = "caf\xE9";
    const fs::path movie = folder / "caf\xE9.swf";
    std::ofstream(movie) << "last movie";
    open();
    services.queueAnswer(IDNO);
    pressOk();
    ASSERT_EQ(services.boxes().size(), 1u);
    // The doubled backslash makes this the four visible characters \xE9, while the file on disk
    // has the single byte.
    EXPECT_EQ(services.boxes()[0].text,
        (folder / "caf\\xE9.swf").string() + " file already exist,overwrite it(Yes/No)?");
    services.queueAnswer(IDYES);
    pressOk();
    ASSERT_TRUE(accepted());
    // The options must carry the raw byte, not the code shown in the box; otherwise the export
    // would write a different file.
    EXPECT_EQ(dialog->options().outputPath, movie);
}

TEST_F(ExportSwfDialogTest, ANameThatCannotBeCreatedKeepsTheDialogOpen)
{
    // The message says which file and why, in the system's words.
    fs::create_directory(folder / "a folder.swf");
    std::ofstream(folder / "a file") << "not a folder";
    // Four different obstacles: a parent folder that is missing, a parent that is a plain file, no
    // name at all, and a folder in the movie's place. With the empty path the message has two
    // spaces after "The file", as nothing stands between them.
    const struct {
        fs::path bad;
        std::string why;
    } cases[] = {
        { folder / "missing" / "demo.swf", "No such file or directory" },
        { folder / "a file" / "demo.swf", "Not a directory" },
        { fs::path(), "The file has no name." },
        { folder / "a folder.swf", "Something that is not a file has that name." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        open();
        control<QLineEdit>("file_name").setText(QString::fromStdString(c.bad.string()));
        // Boxes add up over the cases, so each case compares with the count before its own OK.
        const size_t before = services.boxes().size();
        pressOk();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(services.boxes().size(), before + 1);
        EXPECT_EQ(
            services.boxes().back().text, "The file " + c.bad.string() + " cannot be written:\n" + c.why);
        EXPECT_EQ(services.boxes().back().style, MB_OK);
    }
    // Trying a name must not create the folders that lead to it.
    EXPECT_FALSE(fs::exists(folder / "missing"));

    // A good new name is tried and leaves no file behind.
    open();
    pressOk();
    EXPECT_TRUE(accepted());
    EXPECT_FALSE(fs::exists(folder / "demo.swf"));
}

// The page's name is the movie's with ".html": a movie whose name takes the
// file system's longest name would be written and its page refused. OK says
// so first and offers a name short enough; a program without the player
// writes no page and keeps the name.
TEST_F(ExportSwfDialogTest, AMovieNameTooLongForItsPageIsShortenedBeforeTheExport)
{
    // With a limit of 255, the movie gets 251 letters plus ".swf", exactly 255. Its page would
    // need 251 + 5 = 256 and not fit.
    const size_t longest = LongestFileName(folder);
    const fs::path movie = folder / (std::string(longest - 4, 'm') + ".swf");
    open();
    control<QLineEdit>("file_name").setText(QString::fromStdString(movie.string()));
    pressOk();
    EXPECT_TRUE(accepted()) << "without the player no page is written";

    // The player's file is what makes OK take the page into account; the same name was accepted a
    // moment ago without it.
    fs::create_directories(program / kPagePlayerFolder);
    std::ofstream(program / kPagePlayerFolder / "ruffle.js") << "player";
    open();
    control<QLineEdit>("file_name").setText(QString::fromStdString(movie.string()));
    const size_t before = services.boxes().size();
    pressOk();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(services.boxes().size(), before + 1);
    // The longest name beside it is the folder of the movie's further parts,
    // "<name>_parts".
    const fs::path shorter = folder / (std::string(longest - 6, 'm') + ".swf");
    EXPECT_NE(services.boxes().back().text.find(SwfPagePath(movie).string()), std::string::npos);
    EXPECT_NE(services.boxes().back().text.find(shorter.filename().string()), std::string::npos);
    EXPECT_EQ(control<QLineEdit>("file_name").text().toStdString(), shorter.string());
    // The field already holds the shorter name, so a second OK accepts it without another box.
    pressOk();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(dialog->options().outputPath, shorter);
    EXPECT_EQ(services.boxes().size(), before + 1);
}

TEST_F(ExportSwfDialogTest, ChangingTheSoundQualityDeletesTheCachedMp3Files)
{
    auto sound = std::make_unique<SSoundA>(0, 1000);
    sound->fileName = "voice.wav";
    kvtest::testObjects(doc).shapes.AddLast(std::move(sound));
    std::ofstream(folder / "voice.wav") << "wave";
    // Both real changes must delete the cached file, and both choices that change nothing must
    // keep it. The recording voice.wav stays in all four cases.
    struct Case {
        int was;
        const char* choose;
        bool deleted;
    } cases[] = {
        { 0, "sound_low", true },
        { 1, "sound_high", true },
        { 0, "sound_high", false },
        { 1, "sound_low", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.was) + " -> " + c.choose);
        // Written anew for each case, since the case before may have deleted it.
        std::ofstream(folder / "voice.mp3") << "cached";
        open(c.was);
        control<QRadioButton>(c.choose).click();
        pressOk();
        ASSERT_TRUE(accepted());
        EXPECT_EQ(!fs::exists(folder / "voice.mp3"), c.deleted);
        EXPECT_EQ(dialog->options().lowSoundQuality, std::string(c.choose) == "sound_low");
        EXPECT_TRUE(fs::exists(folder / "voice.wav"));
    }
}

TEST_F(ExportSwfDialogTest, OkStoresTheChoices)
{
    open();
    // The choices made here differ from the defaults, so an entry that was never written, or an
    // option left alone, fails a check below. Palette index 4 stands for the built-in Windows
    // colours.
    control<QRadioButton>("quality_low").click();
    choosePalette(4);
    control<QCheckBox>("smooth").setChecked(false);
    control<QCheckBox>("auto_stop").setChecked(true);
    control<QComboBox>("compressor").setCurrentIndex(1);
    control<QCheckBox>("compress").setChecked(true);
    pressOk();
    ASSERT_TRUE(accepted());

    // swf_top belongs to a hidden check box and is still stored, as 0.
    const std::pair<const char*, int> want[] = { { "swf_quality", 0 }, { "swf_pal", 4 }, { "swf_smooth", 0 },
        { "swf_ver", 1 }, { "swf_zip", 1 }, { "swf_top", 0 }, { "swf_auto", 1 } };
    for (const auto& [key, value] : want)
        EXPECT_EQ(stored(key), value) << key;
    const ExportOptions& o = dialog->options();
    EXPECT_FALSE(o.highQuality);
    EXPECT_EQ(o.palette, builtin_palette_windows());
    EXPECT_FALSE(o.smoothMouseTrack);
    EXPECT_TRUE(o.screenVideo);
    EXPECT_TRUE(o.compress);
    EXPECT_TRUE(o.autoStop);
    EXPECT_FALSE(o.playbarTop);
    EXPECT_EQ(o.outputPath, folder / "demo.swf");
}

TEST_F(ExportSwfDialogTest, BrowseStartsInTheProjectsRootAndChangesOnlyTheFileName)
{
    profile().WriteProfileString("application", "default_project_dir", (dir / "projects").string());
    open();
    control<QCheckBox>("smooth").setChecked(false);
    QString start;
    QString answer = QString::fromStdString((dir / "elsewhere" / "talk").string());
    // Takes the place of the file chooser and notes where it would start. It holds the answer by
    // reference, so clearing the answer later turns the next Browse into a cancel.
    dialog->chooseSaveFile = [&](QWidget*, const QString& s) {
        start = s;
        return answer;
    };
    control<QPushButton>("browse").click();
    EXPECT_EQ(start.toStdString(), (dir / "projects" / "demo.swf").string());
    // The answer had no extension; ".swf" is added to it, giving talk.swf.
    EXPECT_EQ(
        control<QLineEdit>("file_name").text().toStdString(), (dir / "elsewhere" / "talk.swf").string());
    // The box unchecked before Browse stays so: choosing a file must not reload the other options.
    EXPECT_FALSE(control<QCheckBox>("smooth").isChecked());

    answer.clear(); // the user cancels the chooser
    control<QPushButton>("browse").click();
    EXPECT_EQ(
        control<QLineEdit>("file_name").text().toStdString(), (dir / "elsewhere" / "talk.swf").string());
}

} // namespace
} // namespace kv
